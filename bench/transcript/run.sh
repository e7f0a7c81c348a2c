#!/usr/bin/env bash
# Transcript scanner figures, in one run with the page cache warm:
#   (a) cold scan of a 1 GiB corpus of 2,000 transcripts by a fresh scanner, one thread
#   (b) cat of the same files to /dev/null: the read floor
#   (c) rescan of 10,000 unchanged conversations by a warm scanner
#   (d) stat() of those 10,000 transcripts
# and the cold scan's peak memory beyond the records it keeps.
# Targets: (a) <= 1.4 x (b), (c) <= 1.5 x (d), memory beyond records < 64 MiB.
#
# Environment: HALVORN_BENCH_BUILD (build dir), HALVORN_BENCH_CORPUS (corpus dir, reused when its
# parameters match), COLD_CONVERSATIONS, COLD_MIB, COLD_MARKER_SHARE, RESCAN_CONVERSATIONS,
# RESCAN_MIB, RESCAN_MARKER_SHARE.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${HALVORN_BENCH_BUILD:-/tmp/halvorn-bench-transcript}
corpus=${HALVORN_BENCH_CORPUS:-/tmp/halvorn-transcript-corpus}
cold_conversations=${COLD_CONVERSATIONS:-2000}
cold_mib=${COLD_MIB:-1024}
cold_share=${COLD_MARKER_SHARE:-0.5}
rescan_conversations=${RESCAN_CONVERSATIONS:-10000}
rescan_mib=${RESCAN_MIB:-640}
rescan_share=${RESCAN_MARKER_SHARE:-0.9}

echo "== building (Release) in $build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORN_CORE_ONLY=ON -DHALVORN_BENCH=ON \
    -DHALVORN_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target halvorn_transcript_corpus halvorn_transcript_bench >/dev/null
generator="$build/bench/transcript/halvorn_transcript_corpus"
bench="$build/bench/transcript/halvorn_transcript_bench"

# Generates $1 with the given parameters unless a corpus made with the same ones is there.
make_corpus() {
    local dir=$1 conversations=$2 mib=$3 share=$4
    local stamp="$conversations $mib $share"
    if [[ -f "$dir.params" && "$(cat "$dir.params")" == "$stamp" ]]; then
        echo "== reusing $dir ($stamp)"
        return
    fi
    rm -rf "$dir" "$dir.params"
    echo "== generating $dir"
    "$generator" --out "$dir" --conversations "$conversations" --total-mib "$mib" --marker-share "$share"
    echo "$stamp" >"$dir.params"
}
make_corpus "$corpus/cold" "$cold_conversations" "$cold_mib" "$cold_share"
make_corpus "$corpus/rescan" "$rescan_conversations" "$rescan_mib" "$rescan_share"

files="$corpus/cold.files"
find "$corpus/cold" -name transcript.jsonl -print0 >"$files"
xargs -0 -a "$files" cat >/dev/null  # warm the page cache

now() { date +%s.%N; }
field() { awk -v key="$1" '$1 == key { print $2 }'; }

# Cat and cold scan alternate, so both meet the same load on a shared machine.
echo "== (a) cold scan in a fresh process and (b) cat, alternating, best of 5 each"
cat_seconds=""
best_cold=""
for _ in 1 2 3 4 5; do
    start=$(now); xargs -0 -a "$files" cat >/dev/null; end=$(now)
    seconds=$(echo "$end - $start" | bc -l)
    if [[ -z "$cat_seconds" ]] || (($(echo "$seconds < $cat_seconds" | bc -l))); then cat_seconds=$seconds; fi
    out=$("$bench" cold "$corpus/cold")
    seconds=$(field cold_seconds <<<"$out")
    if [[ -z "$best_cold" ]] || (($(echo "$seconds < $(field cold_seconds <<<"$best_cold")" | bc -l))); then
        best_cold=$out
    fi
done
cold_seconds=$(field cold_seconds <<<"$best_cold")

# The same cold scan with the AVX2 search, the fastest most desktop processors have.
avx2_seconds=""
for _ in 1 2 3 4 5; do
    out=$(HALVORN_MARKER_SEARCH=avx2 "$bench" cold "$corpus/cold") || break
    seconds=$(field cold_seconds <<<"$out")
    if [[ -z "$avx2_seconds" ]] || (($(echo "$seconds < $avx2_seconds" | bc -l))); then avx2_seconds=$seconds; fi
done

echo "== (c) rescan and (d) stat, alternating, best of 15 each"
rescan_out=$("$bench" rescan "$corpus/rescan" 15)
rescan_seconds=$(field rescan_seconds <<<"$rescan_out")
stat_seconds=$(field stat_seconds <<<"$rescan_out")

marker_out=$("$bench" markers "$corpus/cold")

bytes=$(field bytes_read <<<"$best_cold")
ratio_a=$(echo "$cold_seconds / $cat_seconds" | bc -l)
ratio_c=$(echo "$rescan_seconds / $stat_seconds" | bc -l)
beyond=$(field beyond_records_mib <<<"$best_cold")

echo
echo "corpus (a,b): $(field conversations <<<"$best_cold") transcripts, $(echo "$bytes / 1048576" | bc) MiB, $(field steps <<<"$best_cold") steps"
echo "corpus (c,d): $(field rescan_conversations <<<"$rescan_out") conversations, $(field rescan_steps <<<"$rescan_out") steps"
printf '(a) cold scan         %8.3f s  %7.0f MiB/s\n' "$cold_seconds" "$(echo "$bytes / 1048576 / $cold_seconds" | bc -l)"
if [[ -n "$avx2_seconds" ]]; then
    printf '(a) with AVX2 search  %8.3f s  ratio to (b) %.2f\n' "$avx2_seconds" "$(echo "$avx2_seconds / $cat_seconds" | bc -l)"
fi
printf '(b) cat               %8.3f s  %7.0f MiB/s\n' "$cat_seconds" "$(echo "$bytes / 1048576 / $cat_seconds" | bc -l)"
printf '(c) rescan unchanged  %8.2f ms (%.2f ms with the records released)\n' \
    "$(echo "$rescan_seconds * 1000" | bc -l)" "$(echo "$(field rescan_with_release_seconds <<<"$rescan_out") * 1000" | bc -l)"
printf '(d) stat()            %8.2f ms\n' "$(echo "$stat_seconds * 1000" | bc -l)"
printf 'ratio (a)/(b)         %8.2f   target <= 1.4\n' "$ratio_a"
printf 'ratio (c)/(d)         %8.2f   target <= 1.5\n' "$ratio_c"
printf 'cold scan peak RSS    %8.1f MiB (baseline %.1f, records kept %.1f)\n' "$(field peak_rss_mib <<<"$best_cold")" \
    "$(field baseline_rss_mib <<<"$best_cold")" "$(field kept_records_mib <<<"$best_cold")"
printf 'beyond the records    %8.1f MiB   target < 64\n' "$beyond"
echo "marker search in memory (MiB/s): $(grep '_mib_per_second' <<<"$marker_out" | sed 's/marker_search_//; s/_mib_per_second//' | tr '\n' ' ')(used: $(field marker_search_best <<<"$marker_out"))"
printf 'cache bytes per step  %8.1f (a step record is %s bytes)\n' "$(field cache_bytes_per_step <<<"$best_cold")" \
    "$(field step_record_bytes <<<"$best_cold")"
