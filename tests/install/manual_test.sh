#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The manual pages against the programs: vantorel-convert(1) names every verb and every option
# that --help shows, for the verbs that have it, and nothing else; both pages carry the
# program's version and format without a warning.
set -u
convert=$1
manuals=$2  # the folder of the manual pages' sources
desktop=${3:-}  # the desktop program, when it is built
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

version=$("$convert" --version | sed 's/^vantorel-convert //')
for page in vantorel.1 vantorel-convert.1; do
  grep -q "^\.TH .* \"Vantorel $version\"" "$manuals/$page" || fail "$page: not of version $version"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$manuals/$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page: $warnings"
done

page=$manuals/vantorel-convert.1
# "--name VERB" for each option of each verb's --help.
verbs=$("$convert" --help | sed -n 's/^  vantorel-convert \([a-z]\{1,\}\) .*/\1/p')
[ -n "$verbs" ] || fail "--help lists no verb"
helped=$(for verb in $verbs; do
  "$convert" "$verb" --help | sed -n 's/^ \{2,6\}\(-[a-zA-Z], \)\{0,1\}--\([a-z][a-z-]*\).*/\2/p' |
    grep -vx help | sed "s/\$/ $verb/"
done | sort)
# The same from the page: each option entry of ПАРАМЕТРЫ, its tag line after .TP and the verbs
# in the parenthesis that starts its text.
documented=$(awk '
  /^\.SH / { inside = ($0 ~ /ПАРАМЕТРЫ/); next }
  !inside { next }
  /^\.TP/ { tag = 1; next }
  tag { tag = 0; name = ""
        if (match($0, /\\-\\-[a-z]([a-z]|\\-)*/)) { name = substr($0, RSTART + 4, RLENGTH - 4); gsub(/\\/, "", name) }
        verbs = (name != "" && name != "help" && name != "version"); next }
  verbs { n = split($0, w, /[^a-z]+/); for (i = 1; i <= n; i++) if (w[i] ~ /^(html|text|recode|batch)$/) print name, w[i]
          if ($0 ~ /\)/) verbs = 0 }
' "$page" | sort)
missing=$(comm -23 <(echo "$helped") <(echo "$documented"))
extra=$(comm -13 <(echo "$helped") <(echo "$documented"))
[ -z "$missing" ] || fail "options the page lacks (option verb): $(echo $missing)"
[ -z "$extra" ] || fail "options the page has and --help does not: $(echo $extra)"

# Each verb in the synopsis and among the commands, each letter with its long name.
for verb in $verbs; do
  grep -q "^\.B vantorel-convert $verb\$" "$page" || fail "the synopsis lacks $verb"
  grep -qx "\.B $verb" "$page" || fail "КОМАНДЫ lacks $verb"
  "$convert" "$verb" --help | sed -n 's/^  -\([a-zA-Z]\), --\([a-z-]*\).*/\1 \2/p' | while read -r letter name; do
    [ "$name" = help ] && continue
    grep -q "\\\\-$letter .*\\\\-\\\\-$name" "$page" || fail "the page lacks -$letter with --$name"
  done
done
grep -q '^\.B \\-\\-version$' "$page" || fail "the page lacks --version"

# vantorel(1) names each option of vantorel --help, and the program answers both without a
# display, with its version.
if [ -n "$desktop" ]; then
  [ "$(DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM= "$desktop" --version)" = "vantorel $version" ] ||
    fail "vantorel --version is not vantorel $version"
  options=$(DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM= "$desktop" --help |
    grep -o -- '--[a-z][a-z-]*' | sort -u)
  [ -n "$options" ] || fail "vantorel --help lists no option"
  for option in $options; do
    grep -q "^\.B.* $(echo "$option" | sed 's/-/\\\\-/g')" "$manuals/vantorel.1" ||
      grep -q "^\.BR.*$(echo "$option" | sed 's/-/\\\\-/g')" "$manuals/vantorel.1" ||
      fail "vantorel.1 lacks $option"
  done
  QT_QPA_PLATFORM=offscreen timeout 20 "$desktop" --bogus >/dev/null 2>&1
  [ $? -eq 2 ] || fail "vantorel --bogus: not status 2"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "the manual pages match the programs"
