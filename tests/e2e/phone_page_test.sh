#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The modern page on a phone: headless Chromium with a phone's screen (mobile emulation,
# 390 x 844, through the DevTools protocol) shows its body text at least 13 CSS pixels high,
# where the classic page, laid out for a desktop and zoomed out, shows it clearly smaller.
# And a picture the page names from its folder loads from a copy of that folder moved
# elsewhere, in both kinds of page and both charsets. chromium, python3 and python3-websocket
# come with scripts/install-deps.sh test.
set -euo pipefail
convert=$1
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Debian's python3 has python3-websocket; another python3 first on the PATH may not.
python=
for candidate in python3 /usr/bin/python3; do
  if "$candidate" -c 'import websocket' 2>/dev/null; then python=$candidate; break; fi
done
[ -n "$python" ] || fail "no python3 with websocket (scripts/install-deps.sh test installs python3-websocket)"
command -v chromium >/dev/null || fail "no chromium (scripts/install-deps.sh test installs it)"

mkdir "$dir/prog"
cp "$convert" "$dir/prog/vantorel-convert"
for doc in about.rtf helpfor.rtf abouthtml.rtf; do : >"$dir/prog/$doc"; done
prog=$dir/prog/vantorel-convert

# A story of today, with chapters and paragraphs long enough to fill a phone's screen.
{
  for chapter in 1 2 3; do
    printf 'Глава %s\n\n' "$chapter"
    for _ in 1 2 3 4; do
      printf 'Поезд пришёл на станцию рано утром, и над рекой ещё стоял туман. Паромщик '
      printf 'отвязал лодку, а на берегу уже ждали пассажиры с корзинами и узлами.\n\n'
    done
  done
} >"$dir/story.txt"

# The site's folder: the pages and a picture in a folder below them, named as "Рисунок"
# writes a picture that lies there (from the page's folder), Cyrillic in its name.
mkdir -p "$dir/site/рисунки"
"$python" - "$dir/site/рисунки/поезд.png" <<'EOF'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
raw = b"".join(b"\0" + b"\xff\x00\x00" * 40 for _ in range(30))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 40, 30, 8, 2, 0, 0, 0)) +
       chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
open(sys.argv[1], "wb").write(png)
EOF
picture=$(printf '<div style="text-align:center"><img src="рисунки/поезд.png"></div>' | iconv -f UTF-8 -t CP1251)
for kind in classic html5; do
  for charset in windows-1251 utf-8; do
    page=$dir/site/$kind-$charset.htm
    "$prog" html --template "$kind" --charset "$charset" --toc "$dir/story.txt" -o "$page" ||
      fail "$kind $charset: the page was not made"
    # The picture block goes before the first paragraph, as the command puts it.
    block=$picture
    [ "$charset" = utf-8 ] && block=$(iconv -f CP1251 -t UTF-8 <<<"$picture")
    BLOCK=$block perl -0pi -e 's/<p>/$ENV{BLOCK}\r\n<p>/' "$page"
    grep -q 'src="' "$page" || fail "$kind $charset: no picture in the page"
  done
done

# The folder moved elsewhere: the pictures go with it.
mkdir "$dir/elsewhere"
mv "$dir/site" "$dir/elsewhere/сайт"
mkdir "$dir/profile"
urls=()
for kind in classic html5; do
  for charset in windows-1251 utf-8; do
    urls+=("file://$dir/elsewhere/%D1%81%D0%B0%D0%B9%D1%82/$kind-$charset.htm")
  done
done
"$python" "$here/phone_page.py" "$dir/profile" "${urls[@]}" >"$dir/measures" ||
  { tail -20 "$dir/chromium.log" >&2; fail "the browser could not be driven"; }
cat "$dir/measures"

"$python" - "$dir/measures" <<'EOF'
import json, sys
pages = ["classic windows-1251", "classic utf-8", "html5 windows-1251", "html5 utf-8"]
measures = [json.loads(line) for line in open(sys.argv[1])]
if len(measures) != len(pages):
    sys.exit("FAIL: %d pages measured" % len(measures))
failed = False
for name, m in zip(pages, measures):
    print("%s: text %.1f CSS px on the screen (%.2f px at scale %.3f), layout %d px wide, "
          "pictures %d of %d" % (name, m["shown"], m["size"], m["scale"], m["width"],
                                 m["loaded"], m["images"]))
    if m["images"] != 1 or m["loaded"] != 1:
        print("FAIL: %s: the picture beside the page did not load" % name)
        failed = True
    if name.startswith("html5") and (m["shown"] < 13 or m["width"] > 400):
        print("FAIL: %s: the text is not readable on a phone" % name)
        failed = True
    if name.startswith("classic") and m["shown"] > 0.75 * 13:
        print("FAIL: %s: the classic page is not zoomed out as expected" % name)
        failed = True
sys.exit(1 if failed else 0)
EOF
echo "ok"
