#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The speed and memory of vantorel-convert, the figures in one run:
#   html: a real Russian text (the texts of the fortunes-ru package in Windows-1251 with CR LF
#         line ends, stray CRs and all, repeated to about SIZE_MB) and a generated one into
#         pages, against cmark on the same text in UTF-8 (target: at least 20 times cmark's
#         throughput) and against wc -l on the text (target: within 3 times its time);
#   text: the generated text's page back into text, against cmark and wc -l on the page
#         (targets: 10 times cmark, within 5 times wc -l);
#   memory: the peak of html and text on a text of BIG_MB (default 1024; 0 leaves it out),
#         made by make_russian_text.py (target: at most 1.2 times the input plus a constant);
#   batch: -j N against -j 1 over 2,000 small real texts on a memory file system (/dev/shm),
#         N the number of cores up to 15 (target: at least 0.35 N times faster), and for
#         reference N processes of -j 1 at once on the texts split among N folders (what the
#         machine gives the work with nothing shared) and -j N over those folders (what the
#         one folder costs).
# Each time is the best of ROUNDS runs; the machine may be shared, so run it a few times.
# The batch's -j 1 and -j N runs take turns.
# The conversions use the built-in settings, the batch also all the options on. OPTIONS are
# given to every html and batch run: "--blank-lines --typography --escape" measures the options
# for texts of today.
#
# usage: bench/convert_speed.sh [BUILD_DIR] [SIZE_MB] [ROUNDS] [BIG_MB] [OPTIONS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
size_mb=${2:-20}
rounds=${3:-7}
big_mb=${4:-1024}
read -r -a options <<<"${5:-}"
built=$(cd "$build" && pwd)/bin/vantorel-convert
[ -x "$built" ] || { echo "no $built: build first" >&2; exit 2; }
for tool in cmark wc iconv python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
done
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

measure() { python3 "$here/measure.py" "$rounds" - - "$@"; }
bytes() { stat -c %s "$1"; }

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

echo "machine: $(nproc) cores, $(uname -sr), load $(cut -d' ' -f1-3 /proc/loadavg); best of $rounds rounds"
[ ${#options[@]} -eq 0 ] || echo "html and batch with: ${options[*]}"
printf '%-38s %10s %10s %10s %8s\n' "command" "seconds" "MB/s" "peak MB" "peak/in"
# row LABEL INPUT_FILE COMMAND...: prints the row and leaves the seconds in $secs.
row() {
  local label=$1 input=$2
  shift 2
  read -r secs kb < <(measure "$@")
  awk -v l="$label" -v s="$secs" -v b="$(bytes "$input")" -v k="$kb" 'BEGIN {
    printf "%-38s %10.4f %10.1f %10.1f %8.2f\n", l, s, b / 1048576 / s, k / 1024, k * 1024 / b }'
}
# ratios NAME OURS CMARK WC CMARK_TARGET WC_TARGET
ratios() {
  awk -v n="$1" -v o="$2" -v c="$3" -v w="$4" -v ct="$5" -v wt="$6" 'BEGIN {
    printf "%s: %.1f times faster than cmark (target >= %d: %s); %.2f times the time of wc -l (target <= %d: %s)\n",
      n, c / o, ct, (c / o >= ct ? "met" : "MISSED"), o / w, wt, (o / w <= wt ? "met" : "MISSED") }'
}

for corpus in real made; do
  name=$([ $corpus = real ] && echo "the fortunes" || echo "a generated text")
  echo "-- html on $name: $(bytes "$work/$corpus.txt") bytes, $(bytes "$work/$corpus.md") in UTF-8"
  row "html $corpus.txt > /dev/null" "$work/$corpus.txt" "$convert" html "${options[@]}" "$work/$corpus.txt"
  html=$secs
  row "html $corpus.txt -o FILE (synced)" "$work/$corpus.txt" "$convert" html "${options[@]}" "$work/$corpus.txt" -o "$work/out.htm"
  tr -d '\r' <"$work/$corpus.txt" >"$work/lf.txt"
  row "html, LF lines" "$work/lf.txt" "$convert" html "${options[@]}" "$work/lf.txt"
  # What recognising the paragraph convention costs: the same text with the convention given.
  row "html --paragraphs indent" "$work/$corpus.txt" "$convert" html "${options[@]}" --paragraphs indent "$work/$corpus.txt"
  awk -v a="$html" -v i="$secs" 'BEGIN {
    printf "recognition: %+.1f %% of html with the convention given (target < 5 %%: %s)\n",
      100 * (a - i) / i, ((a - i) / i < 0.05 ? "met" : "MISSED") }'
  row "html, all options for texts of today" "$work/$corpus.txt" "$convert" html --typography --escape --paragraphs blank "$work/$corpus.txt"
  row "cmark $corpus.md" "$work/$corpus.md" cmark "$work/$corpus.md"
  cmark_s=$secs
  row "wc -l $corpus.txt" "$work/$corpus.txt" wc -l "$work/$corpus.txt"
  wc_s=$secs
  ratios "html on $name" "$html" "$cmark_s" "$wc_s" 20 3
done

echo "-- text on the generated text's page: $(bytes "$work/made.htm") bytes"
row "text made.htm > /dev/null" "$work/made.htm" "$convert" text "$work/made.htm"
text=$secs
row "cmark on the page in UTF-8" "$work/made.utf8.htm" cmark "$work/made.utf8.htm"
cmark_s=$secs
row "wc -l made.htm" "$work/made.htm" wc -l "$work/made.htm"
wc_s=$secs
ratios "text" "$text" "$cmark_s" "$wc_s" 10 5
rm -f "$work"/*.md "$work/lf.txt" "$work/out.htm" "$work/made.utf8.htm" "$work/made.txt" "$work/made.htm"

if [ "$big_mb" -gt 0 ]; then
  python3 "$here/make_russian_text.py" "$big_mb" "$work/big.txt"
  "$convert" html "${options[@]}" "$work/big.txt" -o "$work/big.htm"
  in=$(bytes "$work/big.txt")
  echo "-- peak memory on a text of $in bytes (page $(bytes "$work/big.htm") bytes)"
  peak() {  # peak LABEL INPUT COMMAND...
    local label=$1 input=$2
    shift 2
    read -r _ kb < <(python3 "$here/measure.py" 1 - - "$@")
    awk -v l="$label" -v k="$kb" -v b="$(bytes "$input")" 'BEGIN {
      r = k * 1024 / b
      printf "%-38s peak %8.1f MB, %.3f times the input (target <= 1.2: %s)\n", l, k / 1024, r, (r <= 1.2 ? "met" : "MISSED") }'
  }
  peak "html big.txt > /dev/null" "$work/big.txt" "$convert" html "${options[@]}" "$work/big.txt"
  peak "html big.txt -o FILE" "$work/big.txt" "$convert" html "${options[@]}" "$work/big.txt" -o "$work/out.htm"
  rm -f "$work/out.htm" "$work/big.txt"
  peak "text big.htm > /dev/null" "$work/big.htm" "$convert" text "$work/big.htm"
  peak "text big.htm -o FILE" "$work/big.htm" "$convert" text "$work/big.htm" -o "$work/out.txt"
  rm -f "$work/big.htm" "$work/out.txt"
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
n=$(nproc)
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
  # The rounds of -j 1 and -j N take turns, so that both meet the machine as it is meanwhile.
  one=1e9 many=1e9
  for ((round = 0; round < rounds; round++)); do
    read -r t _ < <(python3 "$here/measure.py" 1 - - "$convert" batch "${args[@]}" -j 1 "${texts[@]}")
    one=$(awk -v a="$one" -v b="$t" 'BEGIN { print (b < a ? b : a) }')
    read -r t _ < <(python3 "$here/measure.py" 1 - - "$convert" batch "${args[@]}" -j "$n" "${texts[@]}")
    many=$(awk -v a="$many" -v b="$t" 'BEGIN { print (b < a ? b : a) }')
  done
  awk -v l="$label" -v o="$one" -v m="$many" -v n="$n" 'BEGIN {
    printf "batch, %s: -j 1 %.3f s, -j %d %.3f s: %.2f times faster (target >= %.2f: %s)\n",
      l, o, n, m, o / m, 0.35 * n, (o / m >= 0.35 * n ? "met" : "MISSED") }'
done
# For reference, what this machine gives the same work with nothing shared: the texts split
# among N folders, and N processes of -j 1 at once, one on each folder, against one process
# of -j 1 over all of them. On a machine whose N cores share their hardware (hyperthreads,
# a host's other guests) this is well below N, and the batch above cannot do better.
python3 - "$rounds" "$n" "$convert" "$shm" "${options[@]}" <<'EOF'
import glob, os, shutil, sys, time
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
one = many = folders = float("inf")
for _ in range(rounds):  # taking turns, as above
    one = min(one, run([copies]))
    many = min(many, run(parts))
    folders = min(folders, run([copies], n))
print("reference, nothing shared: %d processes of -j 1 on %d folders at once %.3f s, one over them all %.3f s: %.2f times faster"
      % (n, n, many, one, one / many))
# And the batch itself over those folders, the files given in turn from each: what sharing
# one folder costs it.
print("reference, %d folders: -j %d over them %.3f s: %.2f times faster than -j 1"
      % (n, n, folders, one / folders))
EOF
