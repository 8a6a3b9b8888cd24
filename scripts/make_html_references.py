#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Writes convert/html_references_table.inc: HTML5's named character references, from
Python's html.entities.html5, and the characters that the numeric references of the codes
0x80 to 0x9F stand for in HTML (those of Windows-1252; a code Windows-1252 leaves undefined
stands for itself).

Each name is written once, without its ";": every name without ";" in html5 (the legacy
ones, which browsers also read without it) has the same name with ";" and the same
characters. The table is sorted by name, byte for byte, for a binary search.

Run it from the repository's top: python3 scripts/make_html_references.py
"""
import html.entities
import pathlib
import re
import sys

OUT = pathlib.Path(__file__).resolve().parent.parent / "convert" / "html_references_table.inc"


def named_rows():
    html5 = html.entities.html5
    names = sorted({k.rstrip(";") for k in html5}, key=lambda n: n.encode("ascii"))
    rows = []
    for name in names:
        if not re.fullmatch(r"[A-Za-z0-9]+", name):
            sys.exit(f"unexpected name {name!r}")
        chars = html5[name + ";"]
        legacy = name in html5
        if legacy and html5[name] != chars:
            sys.exit(f"{name} and {name}; differ")
        if not 1 <= len(chars) <= 2:
            sys.exit(f"{name}; stands for {len(chars)} characters")
        codes = [ord(c) for c in chars] + [0] * (2 - len(chars))
        rows.append((name, codes, legacy))
    return rows


def windows1252_row():
    codes = []
    for b in range(0x80, 0xA0):
        try:
            codes.append(ord(bytes([b]).decode("cp1252")))
        except UnicodeDecodeError:
            codes.append(b)
    return codes


def main():
    rows = named_rows()
    lines = [
        "// SPDX-License-Identifier: GPL-2.0-or-later",
        "// Made by scripts/make_html_references.py from Python's html.entities.html5; edit the",
        "// script, not this file. Included by convert/html_references.cpp.",
        "",
        "// HTML5's named references: the name without its \";\", the characters (a second one",
        "// or 0), and whether a browser also reads the name without \";\". Sorted by name.",
        "constexpr NamedReference kNamedReferences[] = {",
    ]
    for name, (first, second), legacy in rows:
        flag = "true" if legacy else "false"
        lines.append(f'    {{"{name}", 0x{first:05X}, 0x{second:04X}, {flag}}},')
    lines.append("};")
    lines.append("")
    longest = max(len(n) for n, _, _ in rows)
    longest_legacy = max(len(n) for n, _, legacy in rows if legacy)
    lines.append("// The longest name, and the longest that browsers read without \";\".")
    lines.append(f"constexpr size_t kLongestName = {longest};")
    lines.append(f"constexpr size_t kLongestLegacyName = {longest_legacy};")
    lines.append("")
    lines.append("// What the numeric references of the codes 0x80 to 0x9F stand for.")
    lines.append("constexpr char32_t kWindows1252Controls[32] = {")
    codes = windows1252_row()
    for k in range(0, 32, 8):
        row = ", ".join(f"0x{c:04X}" for c in codes[k : k + 8])
        lines.append(f"    {row},  // {0x80 + k:02X}")
    lines.append("};")
    OUT.write_text("\n".join(lines) + "\n", encoding="ascii")
    print(f"{OUT}: {len(rows)} names")


if __name__ == "__main__":
    main()
