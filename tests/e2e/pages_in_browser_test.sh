#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Pages as a web host serves them: a page made in UTF-8 mode, sent with "charset=utf-8", and
# a page made in the default mode, sent with "charset=windows-1251", each loaded by a headless
# browser from a small local HTTP server. The text the browser shows must be the source text,
# whitespace collapsed. tidy must find no charset fault in the UTF-8 page; what it still
# reports is printed.
set -euo pipefail
convert=$1
for tool in chromium tidy python3; do
  command -v "$tool" >/dev/null ||
    { echo "FAIL: no $tool (scripts/install-deps.sh test installs it)" >&2; exit 1; }
done
dir=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The program in a folder of its own, so that it reads the settings file given to it there.
mkdir "$dir/prog" "$dir/utf8" "$dir/cp1251"
cp "$convert" "$dir/prog/vantorel-convert"
for doc in about.rtf helpfor.rtf abouthtml.rtf; do : >"$dir/prog/$doc"; done
prog=$dir/prog/vantorel-convert

# The source: Cyrillic with "ё" and "Ё", characters Windows-1251 lacks (≈, ☃), one it has
# (—), and a reference the user typed (&amp;), over a heading and two paragraphs.
cat >"$dir/story.txt" <<'EOF'
Ёлка и ёжик

Жили-были ёжик и ёлка — в лесу, где снег ≈ по колено ☃.
Ёжик считал: 3 &amp; 4 — это семь.

Конец.
EOF

# The settings file of the built-in settings, with the charset line of UTF-8 after them.
{ printf 'This is ini-file for program "Vantorel v1.0"\r\n[Parameters]\r\n'
  printf 'check1=false\r\ncheck2=false\r\npre=false\r\ncheck4=true\r\ncheck5=true\r\n'
  printf 'fontsize=10\r\nfontname=Arial\r\nfontstyle=normal\r\ntextalign=left\r\n'
  printf 'fontcolor=#0\r\nlineheight=12\r\ntextindent=15\r\nmargintop=5\r\nmarginbottom=5\r\n'
  printf 'marginleft=12\r\nbgimage=\r\nbgcolor=#e0e0e0\r\nhfontsize=16\r\nhfontstyle=normal\r\n'
  printf 'hfontname=Arial\r\nhcolor=#0\r\nhtextalign=center\r\nend;\r\ncharset=utf-8\r\n'
} >"$dir/prog/vtrl.ini"
"$prog" html "$dir/story.txt" -o "$dir/utf8/story.htm" || fail "the UTF-8 page was not made"
rm "$dir/prog/vtrl.ini"
"$prog" html "$dir/story.txt" -o "$dir/cp1251/story.htm" || fail "the default page was not made"
grep -q 'charset=utf-8' "$dir/utf8/story.htm" || fail "the UTF-8 page does not say utf-8"
grep -q 'charset=windows-1251' "$dir/cp1251/story.htm" || fail "the default page does not say windows-1251"
iconv -f UTF-8 -t UTF-8 "$dir/utf8/story.htm" >/dev/null || fail "the UTF-8 page is not UTF-8"
! iconv -f UTF-8 -t UTF-8 "$dir/cp1251/story.htm" >/dev/null 2>&1 || fail "the default page is UTF-8"

# The server: each folder's pages sent with its own charset, as a web host's setting would.
cat >"$dir/server.py" <<'EOF'
import http.server, os, sys

class Handler(http.server.SimpleHTTPRequestHandler):
    def guess_type(self, path):
        charset = "utf-8" if "/utf8/" in path else "windows-1251"
        return "text/html; charset=" + charset
    def log_message(self, *args):
        pass

os.chdir(sys.argv[1])
httpd = http.server.HTTPServer(("127.0.0.1", 0), Handler)
with open(sys.argv[2] + ".tmp", "w") as f:
    f.write(str(httpd.server_port))
os.rename(sys.argv[2] + ".tmp", sys.argv[2])
httpd.serve_forever()
EOF
python3 "$dir/server.py" "$dir" "$dir/port" &
server=$!
for _ in $(seq 1 100); do [ -s "$dir/port" ] && break; sleep 0.1; done
[ -s "$dir/port" ] || fail "the HTTP server did not start"
port=$(cat "$dir/port")

# The text of a page as the browser shows it, and the source's, whitespace collapsed; the
# source's references are what the page shows for them.
cat >"$dir/compare.py" <<'EOF'
import html, re, sys
dom = open(sys.argv[1], encoding="utf-8").read()
source = open(sys.argv[2], encoding="utf-8").read()
body = re.search(r"<body[^>]*>(.*)</body>", dom, re.S)
if not body:
    sys.exit("no body in the browser's page")
shown = " ".join(html.unescape(re.sub(r"<[^>]*>", " ", body.group(1))).split())
expected = " ".join(html.unescape(source).split())
if shown != expected:
    sys.exit("the browser shows:\n  %s\nexpected:\n  %s" % (shown, expected))
EOF

for page in utf8 cp1251; do
  url=http://127.0.0.1:$port/$page/story.htm
  python3 -c 'import sys, urllib.request; r = urllib.request.urlopen(sys.argv[1]); print(r.headers["Content-Type"])' \
    "$url" >"$dir/$page.type"
  echo "$page: served as $(cat "$dir/$page.type")"
  timeout 120 chromium --headless --no-sandbox --disable-gpu --user-data-dir="$dir/profile-$page" \
    --dump-dom "$url" >"$dir/$page.dom" 2>"$dir/$page.log" ||
    { tail -20 "$dir/$page.log" >&2; fail "$page: the browser failed"; }
  python3 "$dir/compare.py" "$dir/$page.dom" "$dir/story.txt" || fail "$page: the text differs"
  echo "$page: the browser shows the source text"
done

# tidy reads the UTF-8 page without a fault of its charset or its bytes.
tidy -e -q "$dir/utf8/story.htm" >"$dir/tidy.txt" 2>&1 || true
echo "tidy -e -q on the UTF-8 page reports:"
sed 's/^/  /' "$dir/tidy.txt"
if grep -Ei 'charset|encoding|utf-8|invalid|character code' "$dir/tidy.txt"; then
  fail "tidy reports a charset fault"
fi
echo "ok"
