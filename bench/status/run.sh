#!/usr/bin/env bash
# `halvorn --status` as a process while an instance runs over 1,000 conversations: its wall time
# (median of many runs; target under 10 ms) and proof that it opens no transcript (strace counts
# the files it opens under the data directory; target 0). Also the same figure for `--version`,
# the floor of starting the program at all, and the instance's cost of one publication of the
# state file (encoding and replacing it).
#
# Environment: HALVORN_STATUS_BUILD (build dir), HALVORN_BENCH_CORPUS (corpus dir, shared with
# the other benchmarks, reused when its parameters match), RUNS (default 200).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${HALVORN_STATUS_BUILD:-/tmp/halvorn-bench-status}
corpus=${HALVORN_BENCH_CORPUS:-/tmp/halvorn-transcript-corpus}
runs=${RUNS:-200}
conversations=1000
mib=128
share=0.5

command -v strace >/dev/null || { echo "strace is missing: apt-get install strace" >&2; exit 2; }

echo "== building halvorn (Release) in $build"
options=(-DCMAKE_BUILD_TYPE=Release -DHALVORN_BENCH=ON)
[[ -f "$build/CMakeCache.txt" ]] || options+=(-DHALVORN_TESTS=OFF)
cmake -S "$root" -B "$build" -G Ninja "${options[@]}" >/dev/null
cmake --build "$build" -j2 --target halvorn halvorn_transcript_corpus halvorn_spawn_timer halvorn_state_file_bench >/dev/null
halvorn="$build/src/app/halvorn"
generator="$build/bench/transcript/halvorn_transcript_corpus"
timer="$build/bench/status/halvorn_spawn_timer"

data="$corpus/status"
stamp="$conversations $mib $share"
if [[ -f "$data.params" && "$(cat "$data.params")" == "$stamp" ]]; then
    echo "== reusing $data ($stamp)"
else
    rm -rf "$data" "$data.params"
    echo "== generating $data"
    "$generator" --out "$data" --conversations "$conversations" --total-mib "$mib" --marker-share "$share"
    echo "$stamp" >"$data.params"
fi

work=$(mktemp -d /tmp/halvorn-bench-status.XXXXXX)
instance=""
cleanup() {
    [[ -n "$instance" ]] && kill "$instance" 2>/dev/null && wait "$instance" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home/.gemini/morvanta" "$work/config" "$work/run"
chmod 700 "$work/run"
ln -s "$data" "$work/home/.gemini/morvanta/brain"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
export QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
unset DISPLAY WAYLAND_DISPLAY

echo "== starting an instance over $conversations conversations"
"$halvorn" >"$work/instance.log" 2>&1 &
instance=$!
state="$work/run/halvorn/state.json"
for _ in $(seq 1 600); do
    [[ -s "$state" ]] && break
    sleep 0.1
done
[[ -s "$state" ]] || { echo "the instance wrote no state file; see its log:" >&2; cat "$work/instance.log" >&2; exit 1; }
grep -q "\"pid\":$instance" "$state" || { echo "the state file is not the instance's" >&2; exit 1; }
"$halvorn" --status --format json | grep -q "\"pid\":$instance" || { echo "--status did not read the instance" >&2; exit 1; }

echo "== opens under the data directory during one --status (strace)"
strace -f -qq -e trace=open,openat,openat2 -o "$work/strace" "$halvorn" --status >/dev/null
opened=$(grep -c -- "$data\|/brain" "$work/strace" || true)
all_opens=$(grep -c 'open' "$work/strace" || true)

echo "== timing, $runs runs each"
read -r status_median status_best status_p90 < <("$timer" "$runs" "$halvorn" --status)
read -r json_median _ _ < <("$timer" "$runs" "$halvorn" --status --format waybar)
read -r version_median version_best _ < <("$timer" "$runs" "$halvorn" --version)

echo
printf 'halvorn --status                 %6.2f ms median, %6.2f best, %6.2f p90   target < 10 ms\n' \
    "$status_median" "$status_best" "$status_p90"
printf 'halvorn --status --format waybar %6.2f ms median\n' "$json_median"
printf 'halvorn --version (start-up)     %6.2f ms median, %6.2f best\n' "$version_median" "$version_best"
printf 'files opened under the data dir  %6d (of %d opens)   target 0\n' "$opened" "$all_opens"
echo
echo "== one publication of the state file (the instance's main thread)"
"$build/bench/status/halvorn_state_file_bench" --benchmark_min_time=0.2
