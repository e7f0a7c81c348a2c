#!/usr/bin/env bash
# The running store while it follows the transcripts as they change, over 10,000 and over 1,000
# conversations: the real AppStateStore (offscreen Qt, real executors, scanner and inotify watch),
# driven by bench/follow/follow_bench.cpp. For each: 60 s with nothing changing (CPU share of one
# core, resident memory), then 60 s of one transcript appended at 5 lines a second (CPU per line
# beyond the idle rate, against the floor of reading and parsing that line alone, measured in the
# same run; the time from each line's write to the published snapshot that counts it).
# Targets: idle CPU <= 0.2 % of one core, RSS < 64 MiB, CPU per line <= 2 x the floor, median and
# p90 latency <= 1 s. Wall time: about 5 minutes after the corpora exist.
# The safety net's full scan (one to five minutes apart, paced by its duration) lands in one phase
# or the other by chance, so the figures are also given without the full scans, the idle one with
# one more full scan's cost spread over the interval the store keeps after it.
#
# Environment: HALVORN_FOLLOW_BUILD (build dir), HALVORN_FOLLOW_CORPUS (corpus dir, reused when its
# parameters match), SECONDS_PER_PHASE (60), KIB_PER_CONVERSATION (20), CASES ("10000 1000").
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${HALVORN_FOLLOW_BUILD:-/tmp/halvorn-bench-follow}
corpus=${HALVORN_FOLLOW_CORPUS:-/tmp/halvorn-follow-corpus}
seconds=${SECONDS_PER_PHASE:-60}
kib=${KIB_PER_CONVERSATION:-20}
cases=${CASES:-10000 1000}

echo "== building in $build (Release when new)"
options=(-DHALVORN_BENCH=ON)
# A fresh directory is a Release build without tests; an existing one keeps its own choices.
[[ -f "$build/CMakeCache.txt" ]] || options+=(-DCMAKE_BUILD_TYPE=Release -DHALVORN_TESTS=OFF)
cmake -S "$root" -B "$build" -G Ninja "${options[@]}" >/dev/null
cmake --build "$build" -j2 --target halvorn_follow_bench halvorn_transcript_corpus >/dev/null
bench="$build/bench/follow/halvorn_follow_bench"
generator="$build/bench/transcript/halvorn_transcript_corpus"

work=$(mktemp -d /tmp/halvorn-bench-follow.XXXXXX)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

status=0
for conversations in $cases; do
    data="$corpus/$conversations"
    mib=$((conversations * kib / 1024))
    stamp="$conversations $mib"
    if [[ -f "$data.params" && "$(cat "$data.params")" == "$stamp" ]]; then
        echo "== reusing $data ($stamp)"
    else
        rm -rf "$data" "$data.params"
        echo "== generating $conversations conversations, $mib MiB"
        "$generator" --out "$data" --conversations "$conversations" --total-mib "$mib" >/dev/null
        echo "$stamp" >"$data.params"
    fi
    # The appended transcript is a copy of one conversation, made afresh each run.
    live="$data/zz-follow-live"
    rm -rf "$live"
    first=$(find "$data" -mindepth 1 -maxdepth 1 -type d ! -name 'zz-*' -print -quit)
    cp -r "$first" "$live"
    echo "== $conversations conversations: ${seconds} s idle, then ${seconds} s of appends"
    start=$(date +%s)
    "$bench" --brain "$data" --conversation zz-follow-live --seconds "$seconds" >"$work/out" || status=1
    rm -rf "$live"
    cat "$work/out"
    python3 - "$work/out" "$conversations" "$(($(date +%s) - start))" <<'PY'
import sys
f = dict(line.split() for line in open(sys.argv[1]) if len(line.split()) == 2)
n, wall = sys.argv[2], sys.argv[3]
g = lambda k: float(f[k])
print(f"-- {n} conversations (bench wall time {wall} s)")
print(f"   idle CPU          {g('idle_cpu_percent'):7.3f} % of one core   target <= 0.2 %: ratio {g('idle_cpu_percent') / 0.2:.2f}")
print(f"   idle RSS          {g('idle_rss_mib'):7.1f} MiB (peak {g('peak_rss_mib'):.1f})  target < 64 MiB: ratio {g('idle_rss_mib') / 64:.2f}")
print(f"   CPU per line      {g('append_cpu_per_line_beyond_idle_us'):7.1f} us beyond idle (floor {g('floor_per_line_us'):.1f} us)"
      f"  target <= 2 x floor: ratio {g('ratio_per_line_to_floor') / 2:.2f}")
print(f"   without full scans: {g('append_cpu_per_line_steady_us'):7.1f} us per line: ratio {g('ratio_per_line_steady_to_floor') / 2:.2f};"
      f" idle with the safety scan at its pace {g('idle_cpu_percent_steady'):.3f} %: ratio {g('idle_cpu_percent_steady') / 0.2:.2f}")
print(f"   full scans        {int(g('full_scans_idle'))} idle, {int(g('full_scans_append'))} appending; one costs {g('full_scan_cpu_ms'):.1f} ms"
      f" on the scanning thread, every {g('full_scan_interval_s'):.0f} s")
print(f"   figures per pass  {g('tracked_snapshot_us'):7.1f} us with one record changed ({g('compute_snapshot_us'):.1f} us counting every record);"
      f" rescan {g('rescan_cpu_per_pass_us'):.1f} us")
print(f"   wake-ups alone    {g('pass_overhead_per_line_us'):7.1f} us per line: a timer wake-up {g('wake_cpu_us'):.1f} us, executor and back"
      f" {g('handover_cpu_us'):.1f} us, {g('lines_per_pass'):.1f} lines a pass: ratio to the floor {g('ratio_pass_overhead_to_floor'):.2f}")
print(f"   latency           median {g('latency_median_s'):.3f} s, p90 {g('latency_p90_s'):.3f} s"
      f"  target <= 1 s: ratios {g('latency_median_s'):.2f}, {g('latency_p90_s'):.2f}")
PY
done
exit $status
