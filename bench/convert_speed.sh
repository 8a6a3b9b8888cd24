#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The speed and memory of vantorel-convert, the figures in one run:
#   html: a real Russian text (the texts of the fortunes-ru package in Windows-1251 with CR LF
#         line ends, stray CRs and all, repeated to about SIZE_MB) and a generated one into
#         pages, against cmark on the same text in UTF-8 (target: at least 20 times cmark's
#         throughput) and against wc -l on the text (target: within 2 times its time), and
#         the spread of its runs (target: the 90th percentile within 1.3 times the 10th);
#   text: the generated text's page back into text, against cmark and wc -l on the page
#         (targets: 10 times cmark, within 5 times wc -l);
#   big:  on a text of BIG_MB (default 1024; 0 leaves it out) made by make_russian_text.py,
#         html against wc -l (within 2 times), text on all CPUs against text pinned to one
#         CPU with taskset (faster) and pinned against --jobs 1 on that CPU (no slower), and the peak
#         memory of html and text (target: at most 1.2 times the input plus a constant);
#   batch: -j N against -j 1 over 2,000 small real texts on a memory file system (/dev/shm),
#         N the number of CPUs up to 15 (target: at least 0.35 N times faster), and for
#         reference N processes of -j 1 at once on the texts split among N folders (what the
#         machine gives the work with nothing shared) and -j N over those folders (what the
#         one folder costs).
# Every time is the median of ROUNDS runs (default 20) with the best beside it; the commands
# a row is compared with take turns with it (measure.py), so that a machine shared with
# others' work meets them alike. Memory: "peak" is the resident peak (a mapped input counts
# in it), "own" the peak of the anonymous memory, what the program takes beside the files it
# maps. Verdicts are given only on a machine of at least VERDICT_CPUS CPUs (8, the threads
# html and text take at most without -j): on fewer the rows are printed alone.
# The conversions use the built-in settings, the batch also all the options on; text writes
# Windows-1251 whatever the locale. OPTIONS are given to every html and batch run:
# "--blank-lines --typography --escape" measures the options for texts of today.
# Besides, at SIZE_MB and at BIG_MB: html with all the options for texts of today and the
# links on against wc -l (target: within 3 times); html --charset utf-8 against html
# (within 1.3 times); html on the UTF-8 form of the text and text on the UTF-8 form of the
# page (iconv's, and the page html --charset utf-8 writes) against the same command on the
# Windows-1251 form (within 2 times; at BIG_MB the program's own memory under 64 MB); and
# for reference the UTF-8 rows with --jobs 1.
# The UTF-8 rows compare copies of both forms written alike, in writes of 16 MB (alike): the
# page cache keeps a file written in small writes (iconv's) in small pages, whose mapping
# costs the first reading of a gigabyte two to three times as much as that of one written in
# big writes, whatever the bytes. The UTF-8 form as iconv wrote it is measured beside, for
# reference. The other rows read the files as they were made.
#
# usage: bench/convert_speed.sh [BUILD_DIR] [SIZE_MB] [ROUNDS] [BIG_MB] [OPTIONS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
size_mb=${2:-100}
rounds=${3:-20}
big_mb=${4:-1024}
read -r -a options <<<"${5:-}"
verdict_cpus=8
built=$(cd "$build" && pwd)/bin/vantorel-convert
[ -x "$built" ] || { echo "no $built: build first" >&2; exit 2; }
for tool in cmark wc iconv python3 taskset; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
done
[ -x /usr/bin/time ] || echo "no /usr/bin/time (Debian: time): the resident peaks are left out" >&2
fortunes=/usr/share/games/fortunes/ru
[ -d "$fortunes" ] || { echo "no $fortunes: install fortunes-ru" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vantorel-bench.XXXXXX")
shm=$(mktemp -d /dev/shm/vantorel-bench.XXXXXX)
trap 'rm -rf "$work" "$shm"' EXIT
# A copy of the program alone, with an empty home, reads no settings file: the built-in ones.
mkdir "$work/prog" "$work/home"
cp "$built" "$work/prog/vantorel-convert"
convert=$work/prog/vantorel-convert
export HOME=$work/home
unset XDG_CONFIG_HOME

bytes() { stat -c %s "$1"; }
# alike FILE COPY: COPY written in writes of 16 MB (see above).
alike() { dd if="$1" of="$2" bs=16M status=none; }
# versus NAME OURS OTHER TARGET OTHER_NAME: the medians' ratio against a target.
versus() {
  printf '%s: %.2f times %s (target <= %s%s)\n' "$1" \
    "$(awk -v o="$2" -v t="$3" 'BEGIN { print o / t }')" "$5" "$4" \
    "$(verdict "$(awk -v o="$2" -v t="$3" -v g="$4" 'BEGIN { print (o / t <= g) }')")"
}
# ownUnder NAME OWN_KB LIMIT_MB: the program's own memory against a limit.
ownUnder() {
  printf '%s: own memory %.1f MB (target < %d MB%s)\n' "$1" "$(awk -v o="$2" 'BEGIN { print o / 1024 }')" \
    "$3" "$(verdict "$(awk -v o="$2" -v l="$3" 'BEGIN { print (o < l * 1024) }')")"
}
cpus=$(nproc)
verdicts=$([ "$cpus" -ge "$verdict_cpus" ] && echo yes || echo "")
# verdict MET: "met" or "MISSED", or nothing on a machine of too few CPUs.
verdict() {
  [ -n "$verdicts" ] || return 0
  [ "$1" = 1 ] && printf ': met' || printf ': MISSED'
}
# The CPUs this process may run on, and the first of them, for taskset -c: the text rows
# compared all start through taskset, so that they pay alike for its start.
all_cpus=$(taskset -pc $$ | sed 's/.*: *//')
first_cpu=${all_cpus%%[-,]*}

# The real text: every fortunes-ru file of UTF-8 Russian text (the .u8 names are links to
# them, the .dat files indexes), in Windows-1251 (what the code page lacks left out) with
# LF made CR LF; its stray CRs stay, as in the files people convert.
python3 - "$fortunes" "$work/fortunes.u8" <<'EOF'
import os, sys
folder, out = sys.argv[1], sys.argv[2]
with open(out, "wb") as f:
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if name.endswith(".dat") or os.path.islink(path) or not os.path.isfile(path):
            continue
        data = open(path, "rb").read()
        try:
            if data.decode("utf-8").isascii():
                continue
        except UnicodeDecodeError:
            continue
        f.write(data)
EOF
iconv -c -f UTF-8 -t CP1251 "$work/fortunes.u8" | sed 's/$/\r/' >"$work/fortunes.txt"
copies=$(((size_mb * 1048576 + $(bytes "$work/fortunes.txt") - 1) / $(bytes "$work/fortunes.txt")))
for ((i = 0; i < copies; i++)); do cat "$work/fortunes.txt"; done >"$work/real.txt"
iconv -f CP1251 -t UTF-8 "$work/real.txt" >"$work/real.md"
python3 "$here/make_russian_text.py" "$size_mb" "$work/made.txt" "$work/made.md"
"$convert" html "${options[@]}" "$work/made.txt" -o "$work/made.htm"
iconv -f CP1251 -t UTF-8 "$work/made.htm" >"$work/made.utf8.htm"
"$convert" html "${options[@]}" --charset utf-8 "$work/made.txt" -o "$work/made.cs.htm"
for f in real.txt real.md made.txt made.md made.htm made.utf8.htm made.cs.htm; do
  alike "$work/$f" "$work/alike.$f"
done
# The links on, the other settings built in.
printf 'check2=true\r\ncheck4=true\r\ncheck5=true\r\n' >"$work/links.ini"
today=(--typography --escape --paragraphs blank)

echo "machine: $cpus CPUs (of $(getconf _NPROCESSORS_ONLN) online), $(uname -sr), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "each time the median of $rounds runs, the best beside it; the commands compared take turns"
[ -n "$verdicts" ] || echo "no verdicts: fewer than $verdict_cpus CPUs"
[ ${#options[@]} -eq 0 ] || echo "html and batch with: ${options[*]}"
header() {
  printf '%-38s %9s %9s %9s %9s %9s %8s\n' "command" "median s" "best s" "MB/s" "peak MB" "own MB" "peak/in"
}

# group LABEL INPUT COMMAND... [::: LABEL INPUT COMMAND...]...: runs the commands in turns,
# prints a row for each (its input's size gives the MB/s and the peak/in), and leaves each
# command's figures in ${median[i]} ${best[i]} ${p10[i]} ${p90[i]} ${peak[i]} ${own[i]}, i from 0.
median=() best=() p10=() p90=() peak=() own=()
group() {
  local labels=() inputs=() argv=() word next=label
  for word in "$@"; do
    case $next in
      label) labels+=("$word") next=input ;;
      input) inputs+=("$word") next=command ;;
      *)
        argv+=("$word")
        [ "$word" = ::: ] && next=label ;;
    esac
  done
  median=() best=() p10=() p90=() peak=() own=()
  local i=0 m b lo hi pk ow
  while read -r m b lo hi pk ow; do
    median+=("$m") best+=("$b") p10+=("$lo") p90+=("$hi") peak+=("$pk") own+=("$ow")
    awk -v l="${labels[i]}" -v m="$m" -v b="$b" -v size="$(bytes "${inputs[i]}")" -v pk="$pk" -v ow="$ow" 'BEGIN {
      printf "%-38s %9.4f %9.4f %9.1f %9s %9.1f %8s\n", l, m, b, size / 1048576 / m,
        (pk == "-" ? "-" : sprintf("%.1f", pk / 1024)), ow / 1024,
        (pk == "-" ? "-" : sprintf("%.2f", pk * 1024 / size)) }'
    i=$((i + 1))
  done < <(python3 "$here/measure.py" "$rounds" "${argv[@]}")
  [ "$i" -eq "${#labels[@]}" ] || { echo "measuring failed" >&2; exit 1; }
}
# ratios NAME OURS CMARK WC CMARK_TARGET WC_TARGET: of the medians.
ratios() {
  printf '%s: %.1f times faster than cmark (target >= %d%s); %.2f times the time of wc -l (target <= %d%s)\n' \
    "$1" "$(awk -v o="$2" -v c="$3" 'BEGIN { print c / o }')" "$5" \
    "$(verdict "$(awk -v o="$2" -v c="$3" -v t="$5" 'BEGIN { print (c / o >= t) }')")" \
    "$(awk -v o="$2" -v w="$4" 'BEGIN { print o / w }')" "$6" \
    "$(verdict "$(awk -v o="$2" -v w="$4" -v t="$6" 'BEGIN { print (o / w <= t) }')")"
}
# spread NAME P10 P90: the 90th percentile against the 10th (target <= 1.3).
spread() {
  printf '%s: spread of %d runs, 90th percentile %.4f s, 10th %.4f s: %.2f times (target <= 1.3%s)\n' \
    "$1" "$rounds" "$3" "$2" "$(awk -v a="$2" -v b="$3" 'BEGIN { print b / a }')" \
    "$(verdict "$(awk -v a="$2" -v b="$3" 'BEGIN { print (b / a <= 1.3) }')")"
}

for corpus in real made; do
  name=$([ $corpus = real ] && echo "the fortunes" || echo "a generated text")
  echo "-- html on $name: $(bytes "$work/$corpus.txt") bytes, $(bytes "$work/$corpus.md") in UTF-8"
  header
  tr -d '\r' <"$work/$corpus.txt" >"$work/lf.txt"
  text=$work/$corpus.txt
  group \
    "html $corpus.txt > /dev/null" "$text" "$convert" html "${options[@]}" "$text" ::: \
    "wc -l $corpus.txt" "$text" wc -l "$text" ::: \
    "cmark $corpus.md" "$work/$corpus.md" cmark "$work/$corpus.md" ::: \
    "html --paragraphs indent" "$text" "$convert" html "${options[@]}" --paragraphs indent "$text" ::: \
    "html $corpus.txt -o FILE (synced)" "$text" "$convert" html "${options[@]}" "$text" -o "$work/out.htm" ::: \
    "html, LF lines" "$work/lf.txt" "$convert" html "${options[@]}" "$work/lf.txt" ::: \
    "html, all options for texts of today" "$text" "$convert" html "${today[@]}" "$text" ::: \
    "html, all options and links" "$text" "$convert" html "${today[@]}" --settings "$work/links.ini" "$text" ::: \
    "html --charset utf-8" "$text" "$convert" html "${options[@]}" --charset utf-8 "$text" ::: \
    "html, written alike" "$work/alike.$corpus.txt" "$convert" html "${options[@]}" "$work/alike.$corpus.txt" ::: \
    "html in UTF-8, written alike" "$work/alike.$corpus.md" "$convert" html "${options[@]}" "$work/alike.$corpus.md" ::: \
    "html in UTF-8 --jobs 1" "$work/alike.$corpus.md" "$convert" html "${options[@]}" --jobs 1 "$work/alike.$corpus.md" ::: \
    "html --jobs 1" "$work/alike.$corpus.txt" "$convert" html "${options[@]}" --jobs 1 "$work/alike.$corpus.txt" ::: \
    "html in UTF-8 as iconv wrote it" "$work/$corpus.md" "$convert" html "${options[@]}" "$work/$corpus.md"
  ratios "html on $name" "${median[0]}" "${median[2]}" "${median[1]}" 20 2
  spread "html on $name" "${p10[0]}" "${p90[0]}"
  # What recognising the paragraph convention costs: the same text with the convention given.
  awk -v a="${median[0]}" -v i="${median[3]}" 'BEGIN {
    printf "recognition: %+.1f %% of html with the convention given (target < 5 %%", 100 * (a - i) / i }'
  printf '%s)\n' "$(verdict "$(awk -v a="${median[0]}" -v i="${median[3]}" 'BEGIN { print ((a - i) / i < 0.05) }')")"
  versus "html, all options and links, on $name" "${median[7]}" "${median[1]}" 3 "the time of wc -l"
  versus "html --charset utf-8 on $name" "${median[8]}" "${median[0]}" 1.3 "html"
  versus "html on $name in UTF-8" "${median[10]}" "${median[9]}" 2 "html on it in Windows-1251"
done

echo "-- text on the generated text's page: $(bytes "$work/made.htm") bytes, written in Windows-1251"
header
page=$work/made.htm
group \
  "text made.htm > /dev/null" "$page" "$convert" text --charset windows-1251 "$page" ::: \
  "wc -l made.htm" "$page" wc -l "$page" ::: \
  "cmark on the page in UTF-8" "$work/made.utf8.htm" cmark "$work/made.utf8.htm" ::: \
  "text, written alike" "$work/alike.made.htm" "$convert" text --charset windows-1251 "$work/alike.made.htm" ::: \
  "text in UTF-8 (iconv's), written alike" "$work/alike.made.utf8.htm" "$convert" text --charset windows-1251 "$work/alike.made.utf8.htm" ::: \
  "text, a page of --charset utf-8, alike" "$work/alike.made.cs.htm" "$convert" text --charset windows-1251 "$work/alike.made.cs.htm" ::: \
  "text in UTF-8 --jobs 1" "$work/alike.made.utf8.htm" "$convert" text --charset windows-1251 --jobs 1 "$work/alike.made.utf8.htm" ::: \
  "text --jobs 1" "$work/alike.made.htm" "$convert" text --charset windows-1251 --jobs 1 "$work/alike.made.htm" ::: \
  "text in UTF-8 as iconv wrote it" "$work/made.utf8.htm" "$convert" text --charset windows-1251 "$work/made.utf8.htm"
ratios "text" "${median[0]}" "${median[2]}" "${median[1]}" 10 5
versus "text on the page in UTF-8" "${median[4]}" "${median[3]}" 2 "text on it in Windows-1251"
versus "text on the page of --charset utf-8" "${median[5]}" "${median[3]}" 2 "text on it in Windows-1251"
rm -f "$work"/*.md "$work/lf.txt" "$work/out.htm" "$work"/made.* "$work"/alike.*

if [ "$big_mb" -gt 0 ]; then
  python3 "$here/make_russian_text.py" "$big_mb" "$work/big.txt"
  "$convert" html "${options[@]}" "$work/big.txt" -o "$work/big.htm"
  iconv -f CP1251 -t UTF-8 "$work/big.txt" >"$work/big.u8.txt"
  alike "$work/big.txt" "$work/alike.big.txt"
  alike "$work/big.u8.txt" "$work/alike.big.u8.txt"
  rm -f "$work/big.u8.txt"
  in=$(bytes "$work/big.txt")
  echo "-- a text of $in bytes, its page $(bytes "$work/big.htm") bytes"
  header
  text=$work/big.txt
  group \
    "html big.txt > /dev/null" "$text" "$convert" html "${options[@]}" "$text" ::: \
    "wc -l big.txt" "$text" wc -l "$text" ::: \
    "html big.txt -o FILE" "$text" "$convert" html "${options[@]}" "$text" -o "$work/out.htm" ::: \
    "html, all options and links" "$text" "$convert" html "${today[@]}" --settings "$work/links.ini" "$text" ::: \
    "html --charset utf-8" "$text" "$convert" html "${options[@]}" --charset utf-8 "$text" ::: \
    "html, written alike" "$work/alike.big.txt" "$convert" html "${options[@]}" "$work/alike.big.txt" ::: \
    "html in UTF-8, written alike" "$work/alike.big.u8.txt" "$convert" html "${options[@]}" "$work/alike.big.u8.txt" ::: \
    "html in UTF-8 --jobs 1" "$work/alike.big.u8.txt" "$convert" html "${options[@]}" --jobs 1 "$work/alike.big.u8.txt"
  html=("${median[0]}" "${peak[0]}" "${own[0]}" "${peak[2]}" "${own[2]}")
  printf 'html on the big text: %.2f times the time of wc -l (target <= 2%s)\n' \
    "$(awk -v o="${median[0]}" -v w="${median[1]}" 'BEGIN { print o / w }')" \
    "$(verdict "$(awk -v o="${median[0]}" -v w="${median[1]}" 'BEGIN { print (o / w <= 2) }')")"
  spread "html on the big text" "${p10[0]}" "${p90[0]}"
  versus "html, all options and links, on the big text" "${median[3]}" "${median[1]}" 3 "the time of wc -l"
  versus "html --charset utf-8 on the big text" "${median[4]}" "${median[0]}" 1.3 "html"
  versus "html on the big text in UTF-8" "${median[6]}" "${median[5]}" 2 "html on it in Windows-1251"
  ownUnder "html on the big text in UTF-8" "${own[6]}" 64
  rm -f "$work/out.htm" "$work"/alike.big.*
  page=$work/big.htm
  iconv -f CP1251 -t UTF-8 "$page" >"$work/big.u8.htm"
  "$convert" html "${options[@]}" --charset utf-8 "$work/big.txt" -o "$work/big.cs.htm"
  rm -f "$work/big.txt"
  for f in big.htm big.u8.htm big.cs.htm; do alike "$work/$f" "$work/alike.$f"; done
  rm -f "$work/big.cs.htm"
  group \
    "text big.htm, all CPUs" "$page" taskset -c "$all_cpus" "$convert" text --charset windows-1251 "$page" ::: \
    "text big.htm, taskset -c $first_cpu" "$page" taskset -c "$first_cpu" "$convert" text --charset windows-1251 "$page" ::: \
    "text big.htm --jobs 1, same CPU" "$page" taskset -c "$first_cpu" "$convert" text --charset windows-1251 --jobs 1 "$page" ::: \
    "wc -l big.htm" "$page" wc -l "$page" ::: \
    "text big.htm -o FILE" "$page" "$convert" text --charset windows-1251 "$page" -o "$work/out.txt" ::: \
    "text, written alike" "$work/alike.big.htm" taskset -c "$all_cpus" "$convert" text --charset windows-1251 "$work/alike.big.htm" ::: \
    "text in UTF-8 (iconv's), written alike" "$work/alike.big.u8.htm" taskset -c "$all_cpus" "$convert" text --charset windows-1251 "$work/alike.big.u8.htm" ::: \
    "text, a page of --charset utf-8, alike" "$work/alike.big.cs.htm" taskset -c "$all_cpus" "$convert" text --charset windows-1251 "$work/alike.big.cs.htm" ::: \
    "text in UTF-8 --jobs 1" "$work/alike.big.u8.htm" taskset -c "$all_cpus" "$convert" text --charset windows-1251 --jobs 1 "$work/alike.big.u8.htm" ::: \
    "text in UTF-8 as iconv wrote it" "$work/big.u8.htm" taskset -c "$all_cpus" "$convert" text --charset windows-1251 "$work/big.u8.htm"
  # Pinned, the program takes one thread, as with --jobs 1 on the same CPU (a CPU that the
  # machine's other work meets alike): within 5 % of it is the same.
  printf 'text on all CPUs against one CPU: %.2f times faster (target > 1%s); on one CPU %.3f times the time of --jobs 1 (target <= 1.05%s)\n' \
    "$(awk -v a="${median[0]}" -v p="${median[1]}" 'BEGIN { print p / a }')" \
    "$(verdict "$(awk -v a="${median[0]}" -v p="${median[1]}" 'BEGIN { print (p > a) }')")" \
    "$(awk -v p="${median[1]}" -v j="${median[2]}" 'BEGIN { print p / j }')" \
    "$(verdict "$(awk -v p="${median[1]}" -v j="${median[2]}" 'BEGIN { print (p <= 1.05 * j) }')")"
  # peak LABEL INPUT_BYTES PEAK_KB OWN_KB
  peakRow() {
    if [ "$3" = - ]; then
      awk -v l="$1" -v o="$4" 'BEGIN { printf "%-38s own %7.1f MB\n", l, o / 1024 }'
      return
    fi
    local r
    r=$(awk -v k="$3" -v b="$2" 'BEGIN { print k * 1024 / b }')
    awk -v l="$1" -v k="$3" -v o="$4" -v r="$r" 'BEGIN {
      printf "%-38s peak %8.1f MB, %.3f times the input (target <= 1.2", l, k / 1024, r }'
    printf '%s); own %.1f MB\n' "$(verdict "$(awk -v r="$r" 'BEGIN { print (r <= 1.2) }')")" \
      "$(awk -v o="$4" 'BEGIN { print o / 1024 }')"
  }
  versus "text on the big page in UTF-8" "${median[6]}" "${median[5]}" 2 "text on it in Windows-1251"
  versus "text on the big page of --charset utf-8" "${median[7]}" "${median[5]}" 2 "text on it in Windows-1251"
  ownUnder "text on the big page in UTF-8" "${own[6]}" 64
  ownUnder "text on the big page of --charset utf-8" "${own[7]}" 64
  echo "-- peak memory"
  peakRow "html big.txt > /dev/null" "$in" "${html[1]}" "${html[2]}"
  peakRow "html big.txt -o FILE" "$in" "${html[3]}" "${html[4]}"
  peakRow "text big.htm > /dev/null" "$(bytes "$page")" "${peak[0]}" "${own[0]}"
  peakRow "text big.htm -o FILE" "$(bytes "$page")" "${peak[4]}" "${own[4]}"
  rm -f "$work/big.htm" "$work/out.txt" "$work/big.u8.htm" "$work"/alike.big.*
fi

# The batch: the real text cut at line ends into 2,000 texts of about the same size.
mkdir "$shm/texts"
python3 - "$work/real.txt" "$shm/texts" <<'EOF'
import sys
text, folder = open(sys.argv[1], "rb").read(), sys.argv[2]
count, start = 2000, 0
for i in range(count):
    end = text.find(b"\n", (i + 1) * len(text) // count)
    end = len(text) if end < 0 or i == count - 1 else end + 1
    open("%s/t%04d.txt" % (folder, i), "wb").write(text[start:end])
    start = end
EOF
rm -f "$work/real.txt"
printf 'check1=true\r\ncheck2=true\r\ncheck4=true\r\ncheck5=true\r\n' >"$shm/options.ini"
n=$cpus
[ "$n" -gt 15 ] && n=15
texts=("$shm"/texts/*.txt)
echo "-- batch over ${#texts[@]} texts of $(($(cat "${texts[@]}" | wc -c) / ${#texts[@]})) bytes on average, in $shm; N = $n"
for settings in "" "$shm/options.ini"; do
  args=("${options[@]}")
  label="built-in settings"
  if [ -n "$settings" ]; then
    args+=(--settings "$settings")
    label="all options on"
  fi
  "$convert" batch "${args[@]}" "${texts[@]}" >/dev/null  # the pages are there from now on
  {
    read -r one oneBest _
    read -r many manyBest _
  } < <(python3 "$here/measure.py" --no-memory "$rounds" \
    "$convert" batch "${args[@]}" -j 1 "${texts[@]}" ::: "$convert" batch "${args[@]}" -j "$n" "${texts[@]}")
  printf 'batch, %s: -j 1 %.3f s (best %.3f), -j %d %.3f s (best %.3f): %.2f times faster (target >= %.2f%s)\n' \
    "$label" "$one" "$oneBest" "$n" "$many" "$manyBest" "$(awk -v o="$one" -v m="$many" 'BEGIN { print o / m }')" \
    "$(awk -v n="$n" 'BEGIN { print 0.35 * n }')" \
    "$(verdict "$(awk -v o="$one" -v m="$many" -v n="$n" 'BEGIN { print (o / m >= 0.35 * n) }')")"
done
# For reference, what this machine gives the same work with nothing shared: the texts split
# among N folders, and N processes of -j 1 at once, one on each folder, against one process
# of -j 1 over all of them. On a machine whose N CPUs share their hardware (hyperthreads,
# a host's other guests) this is well below N, and the batch above cannot do better.
python3 - "$rounds" "$n" "$convert" "$shm" "${options[@]}" <<'EOF'
import glob, os, shutil, statistics, sys, time
rounds, n, convert, shm, options = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5:]
texts = sorted(glob.glob(os.path.join(shm, "texts", "*.txt")))
parts, copies = [[] for _ in range(n)], []
for i, text in enumerate(texts):
    folder = os.path.join(shm, "split%d" % (i % n))
    os.makedirs(folder, exist_ok=True)
    copies.append(shutil.copy(text, folder))
    parts[i % n].append(copies[-1])
def run(lists, jobs=1):
    null = os.open(os.devnull, os.O_WRONLY)
    actions = [(os.POSIX_SPAWN_DUP2, null, 1)]
    start = time.perf_counter()
    pids = [os.posix_spawn(convert, [convert, "batch", *options, "-j", str(jobs), *files],
                           os.environ, file_actions=actions) for files in lists]
    for pid in pids:
        os.waitpid(pid, 0)
    os.close(null)
    return time.perf_counter() - start
run(parts)  # the pages are there from now on
one, many, folders = [], [], []
for _ in range(rounds):  # taking turns, as above
    one.append(run([copies]))
    many.append(run(parts))
    folders.append(run([copies], n))
def figure(runs):  # the median, the best beside it
    return statistics.median(runs), min(runs)
(one, oneBest), (many, manyBest), (folders, foldersBest) = map(figure, (one, many, folders))
print("reference, nothing shared: %d processes of -j 1 on %d folders at once %.3f s (best %.3f), one over them all %.3f s (best %.3f): %.2f times faster"
      % (n, n, many, manyBest, one, oneBest, one / many))
# And the batch itself over those folders, the files given in turn from each: what sharing
# one folder costs it.
print("reference, %d folders: -j %d over them %.3f s (best %.3f): %.2f times faster than -j 1"
      % (n, n, folders, foldersBest, one / folders))
EOF
