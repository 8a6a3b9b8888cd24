#!/usr/bin/env bash
# Side-by-side speed of vantorel-convert on a large Russian text, in one run:
#   html: the text (Windows-1251, CR LF) into a page, against cmark on the same text in
#         UTF-8 and against wc -l on the text;
#   text: the page back into text (when the converter has that subcommand), against cmark
#         on the page in UTF-8 and against wc -l on the page.
# Prints each tool's best wall time of several rounds, MB/s of its own input, peak memory,
# and the ratios the targets are stated in: at least 10 times cmark's throughput, within
# 5 times of wc -l, peak memory at most 3 times the input plus a constant.
#
# usage: bench/convert_speed.sh [BUILD_DIR] [SIZE_MB] [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
size_mb=${2:-24}
rounds=${3:-7}
convert=$(cd "$build" && pwd)/bin/vantorel-convert
[ -x "$convert" ] || { echo "no $convert: build first" >&2; exit 2; }
for tool in cmark wc iconv python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vantorel-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 "$here/make_russian_text.py" "$size_mb" "$work/text.txt" "$work/text.md"
"$convert" html "$work/text.txt" -o "$work/page.htm"
iconv -f cp1251 -t utf-8 "$work/page.htm" >"$work/page.utf8.htm"

measure() { python3 "$here/measure.py" "$rounds" - - "$@"; }
bytes() { stat -c %s "$1"; }

echo "machine: $(nproc) cores, $(uname -sr); best of $rounds rounds"
printf '%-34s %10s %10s %10s %8s\n' "command" "seconds" "MB/s" "peak MB" "peak/in"
# row LABEL INPUT_FILE COMMAND...: prints the row and leaves the seconds in $secs.
row() {
  local label=$1 input=$2
  shift 2
  read -r secs kb < <(measure "$@")
  local in_bytes
  in_bytes=$(bytes "$input")
  awk -v l="$label" -v s="$secs" -v b="$in_bytes" -v k="$kb" 'BEGIN {
    printf "%-34s %10.4f %10.1f %10.1f %8.2f\n", l, s, b / 1048576 / s, k / 1024, k * 1024 / b }'
}
ratios() {  # ratios NAME OURS CMARK WC PEAK_KB INPUT_FILE
  awk -v n="$1" -v o="$2" -v c="$3" -v w="$4" 'BEGIN {
    printf "%s: %.1f times faster than cmark (target >= 10: %s); %.2f times the time of wc -l (target <= 5: %s)\n",
      n, c / o, (c / o >= 10 ? "met" : "MISSED"), o / w, (o / w <= 5 ? "met" : "MISSED") }'
}

echo "-- text to page: $(bytes "$work/text.txt") bytes of text, $(bytes "$work/text.md") in UTF-8"
row "vantorel-convert html > /dev/null" "$work/text.txt" "$convert" html "$work/text.txt"
html=$secs
read -r _ html_kb < <(measure "$convert" html "$work/text.txt")
row "vantorel-convert html -o FILE" "$work/text.txt" "$convert" html "$work/text.txt" -o "$work/out.htm"
tr -d '\r' <"$work/text.txt" >"$work/text-lf.txt"
row "vantorel-convert html, LF lines" "$work/text-lf.txt" "$convert" html "$work/text-lf.txt"
row "cmark (UTF-8 text)" "$work/text.md" cmark "$work/text.md"
cmark_text=$secs
row "wc -l" "$work/text.txt" wc -l "$work/text.txt"
wc_text=$secs
ratios "html" "$html" "$cmark_text" "$wc_text"
awk -v k="$html_kb" -v b="$(bytes "$work/text.txt")" 'BEGIN {
  printf "html: peak memory %.2f times the input (target <= 3 + constant)\n", k * 1024 / b }'

if "$convert" text --help >/dev/null 2>&1; then
  echo "-- page to text: $(bytes "$work/page.htm") bytes of page"
  row "vantorel-convert text > /dev/null" "$work/page.htm" "$convert" text "$work/page.htm"
  text=$secs
  read -r _ text_kb < <(measure "$convert" text "$work/page.htm")
  tr -d '\r' <"$work/page.htm" >"$work/page-lf.htm"
  row "vantorel-convert text, LF lines" "$work/page-lf.htm" "$convert" text "$work/page-lf.htm"
  row "cmark (UTF-8 page)" "$work/page.utf8.htm" cmark "$work/page.utf8.htm"
  cmark_page=$secs
  row "wc -l" "$work/page.htm" wc -l "$work/page.htm"
  wc_page=$secs
  ratios "text" "$text" "$cmark_page" "$wc_page"
  awk -v k="$text_kb" -v b="$(bytes "$work/page.htm")" 'BEGIN {
    printf "text: peak memory %.2f times the input (target <= 3 + constant)\n", k * 1024 / b }'
else
  echo "-- page to text: skipped, this vantorel-convert has no 'text' subcommand"
fi
