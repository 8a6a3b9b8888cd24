#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The modern page (--template html5) of stories as they are written today, generated with
# chapters, dialogue, quotes, scene breaks, addresses and the characters that need escaping,
# made with every option on and in UTF-8: tidy finds no error and nothing at all to warn about.
# The table of contents (--toc) links every heading; html and batch give the same page; the
# classic page stays the page of earlier versions; a wrong --template is a usage error.
set -u
convert=$1
part=$2  # prints a part of an example of tests/examples
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
command -v tidy >/dev/null || { echo "FAIL: no tidy (scripts/install-deps.sh installs it)"; exit 1; }

mkdir prog
cp "$convert" prog/vantorel-convert
for doc in about.rtf helpfor.rtf abouthtml.rtf; do : >"prog/$doc"; done
prog=prog/vantorel-convert

# The built-in settings with every option of the settings file on.
"$part" settings.txt "the file of the built-in settings" output |
  sed 's/^check1=false/check1=true/; s/^check2=false/check2=true/' >all.ini
cp all.ini pre.ini
sed -i 's/^pre=false/pre=true/' pre.ini

# Stories of today: UTF-8, an empty line between paragraphs, chapter headings, dialogue with
# dashes, quotes, a scene break, addresses, e-mail, "<", ">" and "&", a line of a poem.
python3 - <<'EOF'
import random
words = ("утро река туман паромщик лодка берег ёлка ёжик дождь ветер город улица окно "
         "письмо дорога поезд вокзал Москва станция ночь звезда снег").split()
def sentence(rng):
    s = " ".join(rng.choice(words) for _ in range(rng.randint(4, 14)))
    return s[0].upper() + s[1:] + rng.choice([".", "!", "?", "…", "..."])
for n in range(6):
    rng = random.Random(n)
    out = []
    for chapter in range(1, rng.randint(3, 7)):
        out.append(rng.choice(["Глава %d" % chapter, "Глава %d. %s" % (chapter, rng.choice(words).capitalize()),
                               "Часть %d" % chapter, str(chapter)]))
        for _ in range(rng.randint(3, 9)):
            kind = rng.random()
            if kind < 0.2:
                out.append("— %s — сказал он. — \"%s\"" % (sentence(rng), sentence(rng)))
            elif kind < 0.3:
                out.append("Подробности на https://example.org/a?b=1&c=2 и www.example.ru, "
                           "пишите на mail@example.org.")
            elif kind < 0.4:
                out.append("AT&T; и a < b, а c > d, <не тег> & ещё &amp; всё.")
            elif kind < 0.45:
                out.append("* * *")
            else:
                out.append(" ".join(sentence(rng) for _ in range(rng.randint(1, 6))))
    out.append("Эпилог")
    out.append(sentence(rng))
    open("story%d.txt" % n, "w", encoding="utf-8").write("\n\n".join(out) + "\n")
EOF

for story in story*.txt; do
  for ini in all.ini pre.ini; do
    page=${story%.txt}-${ini%.ini}.htm
    $prog html --settings "$ini" --template html5 --toc --typography --escape --charset utf-8 \
      "$story" -o "$page" || { fail "$page: html exit $?"; continue; }
    tidy -e -q "$page" >/dev/null 2>"$page.tidy"
    status=$?
    [ "$status" -lt 2 ] || fail "$page: tidy finds errors: $(cat "$page.tidy")"
    [ ! -s "$page.tidy" ] || fail "$page: tidy warns: $(head -5 "$page.tidy")"
    head -1 "$page" | grep -qx '<!DOCTYPE html>.' || fail "$page: no HTML5 document type"
    grep -qx '<meta charset="utf-8">.' "$page" || fail "$page: no charset line"
  done
  # Every heading of the page is linked from its table of contents, by its own id.
  page=${story%.txt}-all.htm
  ids=$(grep -o '<h2 id="[^"]*"' "$page" | sed 's/.*id="//; s/"$//' | sort)
  links=$(grep -o '<li><a href="#[^"]*"' "$page" | sed 's/.*#//; s/"$//' | sort)
  [ -n "$ids" ] && [ "$ids" = "$links" ] || fail "$page: headings $ids, links $links"
  [ "$(sort <<<"$ids" | uniq -d)" = "" ] || fail "$page: ids twice: $(uniq -d <<<"$ids")"
  grep -q '<nav class="toc">' "$page" || fail "$page: no table of contents"
  # batch writes the same page.
  cp "$story" batch.txt
  $prog batch --settings all.ini --template html5 --toc --typography --escape --charset utf-8 \
    batch.txt >/dev/null || fail "$story: batch exit $?"
  cmp -s batch.htm "$page" || fail "$story: batch and html differ"
done

# Without the options the page is the classic one, as the worked example gives it.
"$part" text_to_html.txt "the worked example page" input >example.txt
"$part" text_to_html.txt "the worked example page" output >example.htm
"$part" settings.txt "the file of the built-in settings" output >default.ini
$prog html --settings default.ini --template classic example.txt -o classic.htm ||
  fail "classic: exit $?"
cmp -s classic.htm example.htm || fail "--template classic is not the classic page"

$prog html --template modern example.txt >/dev/null 2>bad.err
[ $? -eq 2 ] || fail "--template modern: not a usage error"
grep -q 'classic или html5' bad.err || fail "--template modern says: $(cat bad.err)"

[ "$failures" -eq 0 ] || exit 1
echo "all passed"
