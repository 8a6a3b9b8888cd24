#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Takes the screenshot of the window the documentation shows: the real program under Xvfb,
# started with a page converted from a Russian text (with a local picture), its source
# coloured, the preview pane open beside it, the find bar under them; and that page as a browser shows it (headless
# Chromium). Writes docs/screenshots/window.png and page.png.
# Usage: scripts/screenshots.sh [BUILD_DIR]   (default: build). Needs xvfb-run, xdotool,
# ImageMagick and chromium (scripts/install-deps.sh test installs them).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
out=$here/docs/screenshots
mkdir -p "$out"

if [ -z "${VANTOREL_SCREENSHOT_INNER:-}" ]; then
  export VANTOREL_SCREENSHOT_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$build"
fi

dir=$(mktemp -d)
pid=
trap 'kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
# A program folder of its own, so the built-in settings make the page whatever the build
# folder's vtrl.ini holds; the window's preferences say the preview pane is open.
mkdir -p "$dir/prog" "$dir/config/Vantorel" "$dir/cache" "$dir/doc"
cp "$build/bin/vantorel" "$build/bin/vantorel-convert" "$dir/prog/"
cp "$build/bin/"*.rtf "$dir/prog/"
export XDG_CONFIG_HOME=$dir/config XDG_CACHE_HOME=$dir/cache XDG_DATA_HOME=$dir/data
printf '[preview]\nshown=true\n' >"$dir/config/Vantorel/window.conf"

# A story as people write it today, in Windows-1251 as the program's documents are: one
# line a paragraph, an empty line between, a chapter heading, dialogue, straight quotes, an
# https address and an e-mail address; one word misspelt, for the underline of the spelling.
cat <<'TEXT' | iconv -f UTF-8 -t WINDOWS-1251 >"$dir/doc/story.txt"
Глава первая

Утро выдалось ясным. Над рекой ещё стоял туман, а на том берегу уже звонили к обедне. Старый паромщик нетаропливо отвязал лодку и поглядел на небо.

— Успеем до дождя, — сказал он, ни к кому не обращаясь. — "Ласточка" не подведёт...

* * *

Подробности - на сайте https://example.org/river и в письме по адресу boat@example.org.
TEXT
# The built-in settings with the links made and typography on.
{
  printf 'This is ini-file for program "Vantorel v1.0"\r\n[Parameters]\r\n'
  printf 'check1=false\r\ncheck2=true\r\npre=false\r\ncheck4=true\r\ncheck5=true\r\n'
  printf 'fontsize=10\r\nfontname=Arial\r\nfontstyle=normal\r\ntextalign=left\r\nfontcolor=#0\r\n'
  printf 'lineheight=12\r\ntextindent=15\r\nmargintop=5\r\nmarginbottom=5\r\nmarginleft=12\r\n'
  printf 'bgimage=\r\nbgcolor=#e0e0e0\r\nhfontsize=16\r\nhfontstyle=normal\r\nhfontname=Arial\r\n'
  printf 'hcolor=#0\r\nhtextalign=center\r\nend;\r\ntypography=true\r\n'
} >"$dir/doc/vtrl.ini"
"$dir/prog/vantorel-convert" html --settings "$dir/doc/vtrl.ini" "$dir/doc/story.txt" \
  -o "$dir/doc/story.htm"
# A local picture in the page, found beside it.
convert -size 120x80 gradient:'#9fd3f0-#2e6e9e' -fill '#f4f1e8' -stroke '#55606b' \
  -draw 'ellipse 60,52 40,12 0,360' -draw 'rectangle 30,40 90,52' "$dir/doc/boat.png"
sed -i 's|</body>|<p align="center"><img src="boat.png" alt="boat"></p>\r\n</body>|' \
  "$dir/doc/story.htm"

"$dir/prog/vantorel" "$dir/doc/story.htm" &
pid=$!
window=
for _ in $(seq 1 100); do
  window=$(xdotool search --name 'story\.htm' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "the window did not show" >&2; exit 1; }
xdotool windowsize "$window" 1100 620
xdotool windowmove "$window" 0 0
# The preview is made on its worker and the colours on the next turns of the event loop.
sleep 2
# The find bar open on a word of the story, found.
xdotool windowfocus --sync "$window"
xdotool key ctrl+f
xdotool type --delay 30 'паромщик'
sleep 0.5
import -window "$window" "$out/window.png"
echo "wrote $out/window.png"

# The same page in a browser.
chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=900,420 \
  --screenshot="$out/page.png" "file://$dir/doc/story.htm" >/dev/null 2>&1
echo "wrote $out/page.png"
