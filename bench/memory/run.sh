#!/usr/bin/env bash
# Memory of a long-lived user's history, as a whole process:
#   (a) `halvorn --dump-json` over 10 million steps older than a week plus 100,000 recent ones:
#       peak memory (max RSS), and the report compared byte for byte with the one a build from
#       before old steps were folded prints (the clock pinned with faketime, so both compute for
#       the same instant; only systemMetrics, a live sample, is left out of the comparison);
#   (b) 512 MiB of the leanest token lines ({"output_tokens":1}, 26.8 million steps) in one old
#       transcript: bytes of peak memory per stored step, before and after.
#   (c) `halvorn --report daily` over the history of (a): peak memory, each transcript's sums per
#       five minutes merged into one history of all conversations as its read ends.
# Targets: (a) peak RSS < 128 MiB and the same report; (c) peak RSS < 64 MiB.
#
# Needs GNU time and libfaketime (Debian packages "time" and "faketime").
# Environment: HALVORN_MEMORY_BUILD (build dir), HALVORN_MEMORY_CORPUS (corpus dir, reused when its
# parameters match), OLD_STEPS, RECENT_STEPS, BASELINE_BIN (a halvorn binary from before folding),
# else BASELINE_REV (the revision to build it from; by default the parent of the commit that
# brought folding), SKIP_LEAN=1 to leave out (b).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${HALVORN_MEMORY_BUILD:-/tmp/halvorn-bench-memory}
corpus=${HALVORN_MEMORY_CORPUS:-/tmp/halvorn-memory-corpus}
old_steps=${OLD_STEPS:-10000000}
recent_steps=${RECENT_STEPS:-100000}
pinned="2026-12-01 12:00:00"  # UTC; the corpus is stamped relative to it
pinned_unix=$(date -u -d "$pinned" +%s)
faketime_lib=/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1

for tool in /usr/bin/time "$faketime_lib"; do
    [[ -e "$tool" ]] || { echo "missing $tool: apt-get install time faketime" >&2; exit 2; }
done

echo "== building halvorn in $build (Release when new)"
options=(-DHALVORN_BENCH=ON)
# A fresh directory is a Release build without tests; an existing one keeps its own choices.
[[ -f "$build/CMakeCache.txt" ]] || options+=(-DCMAKE_BUILD_TYPE=Release -DHALVORN_TESTS=OFF)
cmake -S "$root" -B "$build" -G Ninja "${options[@]}" >/dev/null
cmake --build "$build" -j2 --target halvorn halvorn_history_corpus >/dev/null
halvorn="$build/src/app/halvorn"
generator="$build/bench/memory/halvorn_history_corpus"

baseline=${BASELINE_BIN:-}
if [[ -z "$baseline" ]]; then
    rev=${BASELINE_REV:-}
    if [[ -z "$rev" ]]; then
        folding=$(git -C "$root" log -1 --format=%H --grep='^Fold the old steps of a transcript' || true)
        [[ -n "$folding" ]] || { echo "set BASELINE_BIN or BASELINE_REV" >&2; exit 2; }
        rev="$folding^"
    fi
    rev=$(git -C "$root" rev-parse "$rev")
    base_src="$build-baseline-src" base_build="$build-baseline"
    if [[ ! -x "$base_build/src/app/halvorn" || "$(cat "$base_build.rev" 2>/dev/null)" != "$rev" ]]; then
        echo "== building the baseline $rev in $base_build"
        rm -rf "$base_src" && mkdir -p "$base_src"
        git -C "$root" archive "$rev" | tar -x -C "$base_src"
        cmake -S "$base_src" -B "$base_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORN_TESTS=OFF >/dev/null
        cmake --build "$base_build" -j2 --target halvorn >/dev/null
        echo "$rev" >"$base_build.rev"
    fi
    baseline="$base_build/src/app/halvorn"
fi

history="$corpus/history"
stamp="$old_steps $recent_steps $pinned_unix"
if [[ -f "$history.params" && "$(cat "$history.params")" == "$stamp" ]]; then
    echo "== reusing $history ($stamp)"
else
    rm -rf "$history" "$history.params"
    echo "== generating $history"
    "$generator" --out "$history" --now "$pinned_unix" --old-steps "$old_steps" --recent-steps "$recent_steps"
    echo "$stamp" >"$history.params"
fi

work=$(mktemp -d /tmp/halvorn-bench-memory.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config" "$work/empty"

# Runs $1 --dump-json (or the arguments after $3) with the data directory $2, the clock pinned,
# into $3.json; prints its peak RSS in KiB.
run_pinned() {
    local binary=$1 brain=$2 out=$3
    shift 3
    local arguments=("$@")
    ((${#arguments[@]})) || arguments=(--dump-json)
    rm -rf "$work/home" && mkdir -p "$work/home/.gemini/morvanta"
    ln -s "$brain" "$work/home/.gemini/morvanta/brain"
    # Only the program runs on the pinned clock (env execs it: time measures that process).
    HOME="$work/home" XDG_CONFIG_HOME="$work/config" TZ=UTC /usr/bin/time -f '%e %M' -o "$work/time" \
        env LD_PRELOAD="$faketime_lib" FAKETIME="$pinned" FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 \
        "$binary" "${arguments[@]}" >"$out.json"
    read -r seconds rss <"$work/time"
    echo "$seconds s wall" >&2
    echo "$rss"
}

# The report up to its system metrics: the snapshot, as text.
snapshot_text() { sed -n '1,/"systemMetrics"/p' "$1"; }

mib() { echo "scale=1; $1 / 1024" | bc; }

find "$history" -name transcript.jsonl -print0 | xargs -0 cat >/dev/null  # warm the page cache
echo "== (a) history: halvorn, then the baseline"
empty_rss=$(run_pinned "$halvorn" "$work/empty" "$work/empty")
rss=$(run_pinned "$halvorn" "$history" "$work/folded")
base_rss=$(run_pinned "$baseline" "$history" "$work/baseline")
if [[ "$(snapshot_text "$work/folded.json")" == "$(snapshot_text "$work/baseline.json")" ]]; then
    same="identical"
else
    same="DIFFERENT"
    diff <(snapshot_text "$work/baseline.json") <(snapshot_text "$work/folded.json") | head -n 20 >&2 || true
fi
python3 - "$work/folded.json" <<'PY' || { echo "the report counts none of the corpus" >&2; exit 1; }
import json, sys
snapshot = json.load(open(sys.argv[1]))["quotaSnapshot"]
assert snapshot["totals7d"]["stepCount"] > 0 and snapshot["totals5h"]["stepCount"] > 0
assert snapshot["recentConversations"][0]["totalActualTokens"] > 0
print(f"report: 7-day steps {snapshot['totals7d']['stepCount']}, 5-hour steps {snapshot['totals5h']['stepCount']}, "
      f"generated at {snapshot['generatedAt']}")
PY

echo "== (c) the daily report over the same history"
report_rss=$(run_pinned "$halvorn" "$history" "$work/daily" --report daily --format json)
python3 - "$work/daily.json" "$old_steps" <<'PY' || { echo "the daily report counts too few steps" >&2; exit 1; }
import json, sys
report = json.load(open(sys.argv[1]))
assert report["total"]["steps"] >= 0.99 * int(sys.argv[2]), report["total"]
print(f"daily report: {len(report['rows'])} days, {report['total']['steps']} steps, "
      f"fullest window {report['total']['peakWindowTokens']} tokens")
PY

if [[ "${SKIP_LEAN:-0}" != 1 ]]; then
    lean="$corpus/lean"
    lines=26843545  # 20 bytes each: 512 MiB
    if [[ ! -f "$lean.done" ]]; then
        echo "== generating $lean"
        rm -rf "$lean" && mkdir -p "$lean/lean/.system_generated/logs"
        (yes '{"output_tokens":1}' || true) | head -n "$lines" >"$lean/lean/.system_generated/logs/transcript.jsonl"
        touch -d "$pinned UTC - 30 days" "$lean/lean/.system_generated/logs/transcript.jsonl"
        touch "$lean.done"
    fi
    cat "$lean/lean/.system_generated/logs/transcript.jsonl" >/dev/null
    echo "== (b) 512 MiB of lean lines: halvorn, then the baseline"
    lean_rss=$(run_pinned "$halvorn" "$lean" "$work/lean")
    lean_base_rss=$(run_pinned "$baseline" "$lean" "$work/lean-baseline")
    [[ "$(snapshot_text "$work/lean.json")" == "$(snapshot_text "$work/lean-baseline.json")" ]] || same="DIFFERENT"
fi

echo
echo "corpus (a): $old_steps old steps and $recent_steps recent ones (and a few replayed and repeated), $(du -sm "$history" | cut -f1) MiB"
printf 'empty data directory     %7s MiB peak RSS\n' "$(mib "$empty_rss")"
printf '(a) halvorn              %7s MiB peak RSS   target < 128\n' "$(mib "$rss")"
printf '(a) baseline             %7s MiB peak RSS\n' "$(mib "$base_rss")"
printf '(c) halvorn --report     %7s MiB peak RSS   target < 64\n' "$(mib "$report_rss")"
if [[ "${SKIP_LEAN:-0}" != 1 ]]; then
    printf '(b) halvorn              %7s MiB peak RSS, %.2f bytes per step\n' "$(mib "$lean_rss")" \
        "$(echo "($lean_rss - $empty_rss) * 1024 / $lines" | bc -l)"
    printf '(b) baseline             %7s MiB peak RSS, %.2f bytes per step\n' "$(mib "$lean_base_rss")" \
        "$(echo "($lean_base_rss - $empty_rss) * 1024 / $lines" | bc -l)"
fi
echo "reports (snapshot text): $same"
[[ "$same" == identical ]]
