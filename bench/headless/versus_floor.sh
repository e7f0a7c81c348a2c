#!/usr/bin/env bash
# The whole headless run (`halvorn --dump-json`) against the single-thread read floor: one thread
# that lists the data directory, reads every transcript in 1 MiB pread chunks and finds the lines
# holding a marker (scan_bench floor). Beating it needs the scan on more than one core.
#
#   versus_floor.sh large   1 GiB in 2,000 transcripts        target: halvorn <= 0.6 x floor
#   versus_floor.sh small   10,000 small conversations (~68 MB) target: halvorn <= 1.5 x floor
#   versus_floor.sh large report   the same for `halvorn --report daily` (no wait before it scans)
#
# halvorn's time is its wall time less the 80 ms it waits on purpose before scanning. Page cache
# warm; halvorn and the floor alternate so both meet the same load on a shared machine; medians
# of REPETITIONS (default 7). Peak memory (largest RSS of the runs) target: < 64 MiB. Also shows
# the scan alone in one process, on one thread and on the pool (scan_bench cold).
#
# Needs GNU time (/usr/bin/time, Debian package "time"). Environment: HALVORN_HEADLESS_BUILD
# (build dir), HALVORN_SCAN_CORPUS (corpus dir, reused when its parameters match), REPETITIONS.
set -euo pipefail

case "${1:-}" in
    large) conversations=2000 mib=1024 share=0.5 target=0.6 ;;
    small) conversations=10000 mib=18 share=0.97 target=1.5 ;;
    *) echo "usage: $0 large|small [report]" >&2; exit 2 ;;
esac
command=(--dump-json)
if [[ "${2:-}" == report ]]; then
    command=(--report daily --format json)
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${HALVORN_HEADLESS_BUILD:-/tmp/halvorn-bench-headless}
corpus_root=${HALVORN_SCAN_CORPUS:-/tmp/halvorn-scan-corpus}
repetitions=${REPETITIONS:-7}
settle_seconds=0.08
[[ "${command[0]}" == --dump-json ]] || settle_seconds=0

if [[ ! -x /usr/bin/time ]]; then
    echo "GNU time is missing: apt-get install time" >&2
    exit 2
fi

echo "== building halvorn and the scan bench (Release) in $build"
options=(-DCMAKE_BUILD_TYPE=Release -DHALVORN_BENCH=ON)
[[ -f "$build/CMakeCache.txt" ]] || options+=(-DHALVORN_TESTS=OFF)
cmake -S "$root" -B "$build" -G Ninja "${options[@]}" >/dev/null
cmake --build "$build" -j2 --target halvorn halvorn_transcript_corpus halvorn_transcript_bench >/dev/null
halvorn="$build/src/app/halvorn"
[[ -x "$halvorn" ]] || halvorn=$(find "$build" -type f -name halvorn -perm -u+x | head -n 1)
generator="$build/bench/transcript/halvorn_transcript_corpus"
bench="$build/bench/transcript/halvorn_transcript_bench"

corpus="$corpus_root/$1"
stamp="$conversations $mib $share"
if [[ -f "$corpus.params" && "$(cat "$corpus.params")" == "$stamp" ]]; then
    echo "== reusing $corpus ($stamp)"
else
    rm -rf "$corpus" "$corpus.params"
    mkdir -p "$corpus_root"
    echo "== generating $corpus"
    "$generator" --out "$corpus" --conversations "$conversations" --total-mib "$mib" --marker-share "$share"
    echo "$stamp" >"$corpus.params"
fi

# A home whose data directory is the corpus, and an empty configuration folder so that no
# stored settings of the user running this take part.
work=$(mktemp -d /tmp/halvorn-versus-floor.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/.gemini/morvanta" "$work/config"
ln -s "$corpus" "$work/home/.gemini/morvanta/brain"

"$bench" floor "$corpus" 2 >"$work/floor"  # warms the page cache
bytes=$(awk '$1 == "floor_bytes" { print $2 }' "$work/floor")

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

run_halvorn() {
    local start end
    start=$(now)
    HOME="$work/home" XDG_CONFIG_HOME="$work/config" /usr/bin/time -f '%M' -o "$work/rss" \
        "$halvorn" "${command[@]}" >"$work/report.json"
    end=$(now)
    echo "$end - $start - $settle_seconds" | bc -l
}

# One check that the run did the work: a report that parses and counts steps of the corpus.
run_halvorn >/dev/null
python3 - "$work/report.json" <<'PY' || { echo "halvorn did not print a sound report" >&2; exit 1; }
import json, sys
document = json.load(open(sys.argv[1]))
if "rows" in document:
    assert document["rows"] and document["total"]["steps"] > 0, "no steps counted"
    sys.exit(0)
snapshot = document["quotaSnapshot"]
assert len(snapshot["buckets5h"]) == 15 and len(snapshot["buckets7d"]) == 7
assert snapshot["totals7d"]["stepCount"] > 0 or snapshot["recentConversations"], "no steps counted"
PY

echo "== load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== halvorn ${command[*]} and the floor, alternating, $repetitions each"
: >"$work/halvorn-times"; : >"$work/floor-times"; peak_kib=0
for ((i = 0; i < repetitions; i++)); do
    floor_seconds=$("$bench" floor "$corpus" 1 | awk '$1 == "floor_seconds" { print $2 }')
    seconds=$(run_halvorn)
    rss=$(cat "$work/rss")
    ((rss > peak_kib)) && peak_kib=$rss
    echo "$floor_seconds" >>"$work/floor-times"
    echo "$seconds" >>"$work/halvorn-times"
    printf '  run %d: halvorn %6.3f s (less %s s waited), %6.1f MiB peak; floor %6.3f s\n' $((i + 1)) "$seconds" "$settle_seconds" \
        "$(echo "$rss / 1024" | bc -l)" "$floor_seconds"
done
echo "== load after: $(cut -d' ' -f1-3 /proc/loadavg)"

echo "== the scan alone, one process each: one thread and the pool, alternating, $repetitions each"
: >"$work/one-times"; : >"$work/pool-times"; threads=1
for ((i = 0; i < repetitions; i++)); do
    HALVORN_BENCH_WORKERS=1 "$bench" cold "$corpus" | awk '$1 == "cold_seconds" { print $2 }' >>"$work/one-times"
    out=$("$bench" cold "$corpus")
    awk '$1 == "cold_seconds" { print $2 }' <<<"$out" >>"$work/pool-times"
    threads=$(awk '$1 == "worker_threads" { print $2 }' <<<"$out")
done

halvorn_median=$(median <"$work/halvorn-times")
floor_median=$(median <"$work/floor-times")
echo
echo "corpus: $conversations transcripts, $(echo "$bytes / 1048576" | bc) MiB ($corpus)"
printf 'halvorn %-13s %8.3f s (median, less the wait before the scan)\n' "${command[0]}" "$halvorn_median"
printf 'read floor            %8.3f s (median, one thread)\n' "$floor_median"
printf 'ratio                 %8.2f   target <= %s\n' "$(echo "$halvorn_median / $floor_median" | bc -l)" "$target"
printf 'peak memory (RSS)     %8.1f MiB (largest of the runs)   target < 64\n' "$(echo "$peak_kib / 1024" | bc -l)"
printf 'scan alone, 1 thread  %8.3f s (median)\n' "$(median <"$work/one-times")"
printf 'scan alone, %d threads %7.3f s (median)\n' "$threads" "$(median <"$work/pool-times")"
echo "cores: $(nproc)"
