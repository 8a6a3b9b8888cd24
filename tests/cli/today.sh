#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# vantorel-convert html and batch with the options for texts of today: --escape gives a page
# tidy finds nothing to say about and whose text gives back "<", ">" and "&"; the options
# turn on what the settings file leaves off, alone and together.
set -u
convert=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
command -v tidy >/dev/null || { echo "FAIL: no tidy (scripts/install-deps.sh installs it)"; exit 1; }

# A program folder of its own: the settings are the built-in ones, or a file given.
mkdir prog
cp "$convert" prog/vantorel-convert
for doc in about.rtf helpfor.rtf abouthtml.rtf; do : >"prog/$doc"; done
prog=prog/vantorel-convert
cp1251() { iconv -f UTF-8 -t CP1251; }

printf 'Формула: a < b && c > d, <b>не тег</b> & ещё &amp; &#8776;.\r\nВторая строка < третьей.\r\n' |
  cp1251 >marks.txt

# Without the option the page holds the text's "&" unescaped, and tidy says so.
$prog html marks.txt >plain.htm || fail "html: exit $?"
tidy -e -q -raw plain.htm >/dev/null 2>plain.tidy
grep -q 'unescaped &' plain.tidy || fail "tidy finds nothing in the unescaped page: $(cat plain.tidy)"

# With it tidy reports nothing at all, and the text of the page is the text again, nothing
# lost after a "<": its references become their characters, but for one of a character
# Windows-1251 lacks (the page's last line, read as a file, gets its line end after
# "</html>").
$prog html --escape marks.txt -o escaped.htm || fail "html --escape: exit $?"
tidy -e -q -raw escaped.htm >/dev/null 2>escaped.tidy
[ ! -s escaped.tidy ] || fail "tidy on the escaped page: $(cat escaped.tidy)"
$prog text --to windows-1251 escaped.htm -o back.txt || fail "text: exit $?"
printf '\r\nФормула: a < b && c > d, <b>не тег</b> & ещё & &#8776;. \r\nВторая строка < третьей. \r\n\r\n' |
  cp1251 >back.expected
cmp -s back.txt back.expected || fail "text of the escaped page: $(iconv -f CP1251 -t UTF-8 back.txt)"

# Each option, and all three, give the page the settings file's line gives; batch too.
printf '"Цитата" - тире...\r\nи <i>дальше</i>\r\n\r\nВторой абзац & всё.\r\n' | cp1251 >today.txt
SAVED=$(printf 'check4=true\r\ncheck5=true\r\n')
for options in "--blank-lines" "--paragraphs=blank" "--paragraphs=indent" "--typography" "--escape" \
  "--blank-lines --typography --escape"; do
  {
    printf '%s\r\n' "$SAVED"
    for i in $(seq 1 23); do printf 'line%s=\r\n' "$i"; done  # the 25 lines end here
    for o in $options; do
      case $o in
        --blank-lines | --paragraphs=blank) printf 'blanklines=true\r\n' ;;
        --paragraphs=indent) printf 'paragraphs=indent\r\n' ;;
        --typography) printf 'typography=true\r\n' ;;
        --escape) printf 'escape=true\r\n' ;;
      esac
    done
  } >today.ini
  $prog html --settings today.ini today.txt >from-settings.htm || fail "$options: settings: exit $?"
  printf '%s\r\n' "$SAVED" >base.ini
  # shellcheck disable=SC2086
  $prog html --settings base.ini $options today.txt >from-options.htm || fail "$options: exit $?"
  cmp -s from-settings.htm from-options.htm || fail "$options: page differs from the settings file's"
  $prog html --settings base.ini today.txt >off.htm
  # The sample's own convention is the indent's, which the settings give unless told.
  if [ "$options" != --paragraphs=indent ] && cmp -s off.htm from-options.htm; then
    fail "$options: the option changed nothing"
  fi
  cp today.txt batch.txt
  # shellcheck disable=SC2086
  $prog batch --settings base.ini $options batch.txt >/dev/null || fail "batch $options: exit $?"
  cmp -s batch.htm from-options.htm || fail "batch $options: page differs from html's"
done
# All three on the sample: the paragraphs, the quotes and dashes, the references.
grep -qF "$(printf '<p>«Цитата» — тире… и &lt;i&gt;дальше&lt;/i&gt; </p>\r' | cp1251)" from-options.htm ||
  fail "all three: $(iconv -f CP1251 -t UTF-8 from-options.htm | tail -n 4)"

# The options are in the help and the usage; an option that is not one is still refused.
$prog html --help | grep -q -- '--blank-lines' || fail "html --help lacks the options"
$prog html --typographic today.txt >/dev/null 2>err && fail "an unknown option was taken"
grep -qx 'vantorel-convert: Неизвестный параметр --typographic: у команды html такого нет' err || fail "unknown option: $(cat err)"

$prog html --paragraphs=lines today.txt >/dev/null 2>err && fail "an unknown convention was taken"
grep -qx 'vantorel-convert: Неверное значение параметра --paragraphs lines: нужно auto, indent или blank' err ||
  fail "unknown convention: $(cat err)"
# A story of today, one line a paragraph, comes out right with no option; the old rules
# when asked for.
printf 'Глава первая\n\nПервый абзац, одной строкой.\n\nВторой абзац.\n\n— Реплика, — сказал он.\n\nПоследний.\n' >story.txt
$prog html story.txt | iconv -f CP1251 -t UTF-8 >story.htm || fail "story: exit $?"
grep -q '<TITLE>Глава первая</TITLE>' story.htm || fail "story: title $(grep TITLE story.htm)"
grep -q '^<h2>Глава первая</h2>' story.htm || fail "story: no heading"
[ "$(grep -c '^<p>' story.htm)" -eq 4 ] || fail "story: $(grep -c '^<p>' story.htm) paragraphs"
$prog html --paragraphs indent story.txt | iconv -f CP1251 -t UTF-8 | grep -q '^<h2>Второй абзац.</h2>' ||
  fail "story: --paragraphs indent is not the old page"

[ "$failures" -eq 0 ] || exit 1
echo "all passed"
