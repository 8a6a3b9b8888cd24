#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Writes the three help documents (about.rtf, helpfor.rtf, abouthtml.rtf) from their
sources in help/*.txt: RTF with the Windows-1251 code page, each letter written as \\uN with its
Windows-1251 byte \\'hh as the fallback.

Source lines:
  = text       the title: centred, bold, large
  == text      a section heading: bold, dark blue
  ^ text       a centred paragraph
  - text       a list item with a bullet
  | text       a line of code in a monospaced font; neighbouring | lines form one paragraph
  text         ordinary text; neighbouring lines form one paragraph, an empty line ends it
Inside a line: [b]bold[/b], [i]italic[/i], [u]underlined[/u].

Run it after changing a source: python3 resources/make_help_documents.py
"""
import pathlib
import re

HERE = pathlib.Path(__file__).resolve().parent
HEADER = (
    "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049"
    "{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}{\\f1\\fmodern\\fcharset204 Courier New;}}\r\n"
    "{\\colortbl;\\red0\\green0\\blue128;\\red128\\green0\\blue0;}\r\n"
    "{\\*\\generator Vantorel make_help_documents.py;}\\uc1\\pard\\plain\\f0\\fs20\r\n"
)
BODY = "\\pard\\plain\\f0\\fs20"


def escape(text):
    out = []
    for ch in text:
        if ch in "\\{}":
            out.append("\\" + ch)
        elif ord(ch) < 0x80:
            out.append(ch)
        else:
            # The character itself for readers that know \uN, its Windows-1251 byte as the
            # fallback for those that do not.
            code = ord(ch)
            try:
                fallback = "\\'%02x" % ch.encode("cp1251")[0]
            except UnicodeEncodeError:
                fallback = "?"
            out.append("\\u%d%s" % (code - 65536 if code > 32767 else code, fallback))
    return "".join(out)


def inline(text):
    parts = re.split(r"(\[/?[biu]\])", text)
    out = []
    for p in parts:
        m = re.fullmatch(r"\[(/?)([biu])\]", p)
        if m:
            word = {"b": "\\b", "i": "\\i", "u": "\\ul"}[m.group(2)]
            out.append(word + ("0" if m.group(1) and m.group(2) != "u" else "") +
                       ("none" if m.group(1) and m.group(2) == "u" else "") + " ")
        else:
            out.append(escape(p))
    return "".join(out)


def paragraph(kind, lines):
    if kind == "title":
        return BODY + "\\qc\\sb120\\sa240\\b\\fs32 " + inline(" ".join(lines)) + "\\par\r\n"
    if kind == "section":
        return BODY + "\\sb240\\sa120\\b\\fs26\\cf1 " + inline(" ".join(lines)) + "\\par\r\n"
    if kind == "centre":
        return BODY + "\\qc\\sa120 " + inline(" ".join(lines)) + "\\par\r\n"
    if kind == "item":
        return BODY + "\\fi-240\\li480\\sa60 \\'95\\tab " + inline(" ".join(lines)) + "\\par\r\n"
    if kind == "code":
        body = "\\line\r\n".join(escape(l) for l in lines)
        return BODY + "\\li480\\sa120\\f1\\fs18\\cf2 " + body + "\\par\r\n"
    return BODY + "\\qj\\sa120 " + inline(" ".join(lines)) + "\\par\r\n"


def convert(source):
    out = [HEADER]
    kind, lines = None, []

    def flush():
        nonlocal kind, lines
        if lines:
            out.append(paragraph(kind, lines))
        kind, lines = None, []

    for raw in source.splitlines():
        line = raw.rstrip()
        if not line:
            flush()
            continue
        for prefix, k in (("== ", "section"), ("= ", "title"), ("^ ", "centre"),
                          ("- ", "item"), ("|", "code")):
            if line.startswith(prefix):
                flush() if k != "code" or kind != "code" else None
                kind = k
                lines.append(line[len(prefix):].lstrip() if k != "code" else line[2:])
                if k in ("section", "title", "item"):
                    flush()
                break
        else:
            if kind not in (None, "text", "centre"):
                flush()
            kind = kind or "text"
            lines.append(line)
    flush()
    out.append("}\r\n")
    return "".join(out).encode("ascii")


def main():
    for name in ("about", "helpfor", "abouthtml"):
        source = (HERE / "help" / (name + ".txt")).read_text(encoding="utf-8")
        (HERE / (name + ".rtf")).write_bytes(convert(source))


if __name__ == "__main__":
    main()
