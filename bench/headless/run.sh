#!/usr/bin/env bash
# The whole headless run as a process: `halvorn --dump-json` over the 1 GiB corpus of the
# transcript benchmark (2,000 transcripts), laid out as a home directory, against the floor of
# reading the same files with `cat` plus the 80 ms the headless run waits on purpose.
# Page cache warm; halvorn and cat alternate over several repetitions so both meet the same load
# on a shared machine; the best of each is compared. Target: halvorn <= 1.65 x (cat + 0.08 s).
#
# Needs GNU time (/usr/bin/time, Debian package "time") for the child's CPU time and peak memory.
# Environment: HALVORN_HEADLESS_BUILD (build dir), HALVORN_BENCH_CORPUS (corpus dir shared with
# bench/transcript/run.sh, reused when its parameters match), REPETITIONS (default 5).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${HALVORN_HEADLESS_BUILD:-/tmp/halvorn-bench-headless}
corpus=${HALVORN_BENCH_CORPUS:-/tmp/halvorn-transcript-corpus}
repetitions=${REPETITIONS:-5}
conversations=2000
mib=1024
share=0.5
settle_seconds=0.08

if [[ ! -x /usr/bin/time ]]; then
    echo "GNU time is missing: apt-get install time" >&2
    exit 2
fi

echo "== building halvorn (Release) in $build"
options=(-DCMAKE_BUILD_TYPE=Release -DHALVORN_BENCH=ON)
# A fresh directory builds no tests; an existing one keeps its own choice.
[[ -f "$build/CMakeCache.txt" ]] || options+=(-DHALVORN_TESTS=OFF)
cmake -S "$root" -B "$build" -G Ninja "${options[@]}" >/dev/null
cmake --build "$build" -j2 --target halvorn halvorn_transcript_corpus >/dev/null
halvorn="$build/src/app/halvorn"
[[ -x "$halvorn" ]] || halvorn=$(find "$build" -type f -name halvorn -perm -u+x | head -n 1)
generator="$build/bench/transcript/halvorn_transcript_corpus"

# The same corpus as the transcript benchmark's cold scan, with the same parameter stamp.
cold="$corpus/cold"
stamp="$conversations $mib $share"
if [[ -f "$cold.params" && "$(cat "$cold.params")" == "$stamp" ]]; then
    echo "== reusing $cold ($stamp)"
else
    rm -rf "$cold" "$cold.params"
    echo "== generating $cold"
    "$generator" --out "$cold" --conversations "$conversations" --total-mib "$mib" --marker-share "$share"
    echo "$stamp" >"$cold.params"
fi

# A home whose data directory is the corpus (the scanner follows the link), and an empty
# configuration folder so that no stored settings of the user running this take part.
work=$(mktemp -d /tmp/halvorn-bench-headless-home.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/.gemini/morvanta" "$work/config"
ln -s "$cold" "$work/home/.gemini/morvanta/brain"

files="$work/files"
find "$cold" -name transcript.jsonl -print0 >"$files"
bytes=$(xargs -0 -a "$files" stat -c %s | awk '{ sum += $1 } END { print sum }')
xargs -0 -a "$files" cat >/dev/null  # warm the page cache

run_halvorn() {
    HOME="$work/home" XDG_CONFIG_HOME="$work/config" /usr/bin/time -f '%e %U %S %M' -o "$work/time" \
        "$halvorn" --dump-json >"$work/report.json"
}

# One check that the run did the work: a report that parses and counts steps of the corpus.
run_halvorn
python3 - "$work/report.json" <<'PY' || { echo "halvorn did not print a sound report" >&2; exit 1; }
import json, sys
report = json.load(open(sys.argv[1]))
snapshot = report["quotaSnapshot"]
assert len(snapshot["buckets5h"]) == 15 and len(snapshot["buckets7d"]) == 7
assert snapshot["totals7d"]["stepCount"] > 0 or snapshot["recentConversations"], "no steps counted"
PY

echo "== halvorn --dump-json and cat, alternating, $repetitions each"
best_wall="" best_cpu="" peak_kib=0 best_cat=""
for ((i = 0; i < repetitions; i++)); do
    /usr/bin/time -f '%e %U %S' -o "$work/cat-time" xargs -0 -a "$files" cat >/dev/null
    read -r cat_wall _ _ <"$work/cat-time"
    run_halvorn
    read -r wall user sys rss <"$work/time"
    cpu=$(echo "$user + $sys" | bc -l)
    printf '  run %d: halvorn %6.3f s wall, %6.3f s CPU, %6.1f MiB peak; cat %6.3f s\n' \
        $((i + 1)) "$wall" "$cpu" "$(echo "$rss / 1024" | bc -l)" "$cat_wall"
    if [[ -z "$best_wall" ]] || (($(echo "$wall < $best_wall" | bc -l))); then best_wall=$wall; fi
    if [[ -z "$best_cpu" ]] || (($(echo "$cpu < $best_cpu" | bc -l))); then best_cpu=$cpu; fi
    if [[ -z "$best_cat" ]] || (($(echo "$cat_wall < $best_cat" | bc -l))); then best_cat=$cat_wall; fi
    ((rss > peak_kib)) && peak_kib=$rss
done

floor=$(echo "$best_cat + $settle_seconds" | bc -l)
echo
echo "corpus: $(tr -cd '\0' <"$files" | wc -c) transcripts, $(echo "$bytes / 1048576" | bc) MiB"
printf 'halvorn --dump-json   %8.3f s wall (best), %.3f s CPU (best)\n' "$best_wall" "$best_cpu"
printf 'cat                   %8.3f s\n' "$best_cat"
printf 'cat + 0.08 s          %8.3f s\n' "$floor"
printf 'ratio                 %8.2f   target <= 1.65\n' "$(echo "$best_wall / $floor" | bc -l)"
printf 'peak memory (RSS)     %8.1f MiB (largest of the runs)\n' "$(echo "$peak_kib / 1024" | bc -l)"
