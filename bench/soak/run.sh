#!/usr/bin/env bash
# Soak: the program left running with the default settings over 1,000 conversations, on a
# private desktop (Xvfb, openbox, a session bus and tint2's tray), for five minutes. Reports its
# CPU time over the whole run and after start-up, and its peak memory (VmHWM).
# Targets: under 1 % of one core, under 80 MiB.
#
# Environment: HALVORN_SOAK_BUILD (build dir), HALVORN_SOAK_CORPUS (corpus dir, reused when its
# parameters match), SOAK_SECONDS (300), SOAK_CONVERSATIONS (1000), SOAK_MIB (200),
# SOAK_SETTLE_SECONDS (start-up left out of the steady figure, 20), SOAK_DEFAULTS (a defaults.json
# to start with instead of the default settings, for example with the capsule on).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${HALVORN_SOAK_BUILD:-/tmp/halvorn-bench-soak}
corpus=${HALVORN_SOAK_CORPUS:-/tmp/halvorn-soak-corpus}
seconds=${SOAK_SECONDS:-300}
conversations=${SOAK_CONVERSATIONS:-1000}
mib=${SOAK_MIB:-200}
settle=${SOAK_SETTLE_SECONDS:-20}

# An existing build folder is used as it is configured; a new one is made for Release.
if [[ ! -f "$build/build.ninja" ]]; then
    echo "== configuring (Release) in $build"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORN_TESTS=OFF >/dev/null
fi
echo "== building halvorn in $build"
cmake --build "$build" -j2 --target halvorn >/dev/null
halvorn="$build/src/app/halvorn"
# The transcript benchmark's generator is one file with no dependencies.
generator="$build/soak_generate_corpus"
if [[ ! -x "$generator" || "$root/bench/transcript/generate_corpus.cpp" -nt "$generator" ]]; then
    c++ -std=c++20 -O2 -o "$generator" "$root/bench/transcript/generate_corpus.cpp"
fi

# The data directory is the fixture home's; regenerated only when the parameters change.
brain="$corpus/home/.gemini/morvanta/brain"
stamp="$conversations $mib"
if [[ ! -f "$corpus.params" || "$(cat "$corpus.params")" != "$stamp" ]]; then
    rm -rf "$corpus" "$corpus.params"
    echo "== generating $conversations conversations, $mib MiB"
    "$generator" --out "$brain" --conversations "$conversations" --total-mib "$mib" >/dev/null
    echo "$stamp" >"$corpus.params"
else
    echo "== reusing $corpus ($stamp)"
fi

work=$(mktemp -d /tmp/halvorn-soak-XXXXXX)
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A fresh home each run: default settings, the corpus linked in as its data directory.
home="$work/home"
mkdir -p "$home/.gemini/morvanta" "$work/run" "$work/tmp"
if [[ -n "${SOAK_DEFAULTS:-}" ]]; then
    mkdir -p "$home/.config/halvorn"
    cp "$SOAK_DEFAULTS" "$home/.config/halvorn/defaults.json"
fi
chmod 700 "$work/run"
ln -s "$brain" "$home/.gemini/morvanta/brain"

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
export XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/tmp" NO_AT_BRIDGE=1
dbus-daemon --session --nofork --print-address=1 >"$work/bus" &
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/bus" ]] && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus")
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
if command -v tint2 >/dev/null; then
    mkdir -p "$home/.config/tint2"
    printf 'panel_items = S\npanel_size = 100%% 30\npanel_position = top center horizontal\nsystray_icon_size = 22\n' \
        >"$home/.config/tint2/tint2rc"
    tint2 -c "$home/.config/tint2/tint2rc" >/dev/null 2>&1 &
    pids+=($!)
fi
sleep 2

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
status_kib() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }

echo "== running for $seconds s (DISPLAY $DISPLAY)"
QT_QPA_PLATFORM=xcb "$halvorn" >"$work/halvorn.log" 2>&1 &
app=$!
pids+=($app)
start=$(date +%s.%N)
sleep "$settle"
kill -0 "$app" 2>/dev/null || { echo "halvorn exited:" >&2; cat "$work/halvorn.log" >&2; exit 1; }
settled_ticks=$(cpu_ticks "$app")
settled_at=$(date +%s.%N)
settled_rss=$(status_kib "$app" VmRSS)
sleep $((seconds - settle))
kill -0 "$app" 2>/dev/null || { echo "halvorn exited:" >&2; cat "$work/halvorn.log" >&2; exit 1; }
end_ticks=$(cpu_ticks "$app")
end=$(date +%s.%N)
hwm=$(status_kib "$app" VmHWM)
rss=$(status_kib "$app" VmRSS)

elapsed=$(echo "$end - $start" | bc -l)
steady_elapsed=$(echo "$end - $settled_at" | bc -l)
cpu=$(echo "$end_ticks / $ticks" | bc -l)
steady_cpu=$(echo "($end_ticks - $settled_ticks) / $ticks" | bc -l)
share=$(echo "100 * $cpu / $elapsed" | bc -l)
steady_share=$(echo "100 * $steady_cpu / $steady_elapsed" | bc -l)

echo
echo "corpus: $(find -L "$brain" -name transcript.jsonl | wc -l) conversations, $(du -shL "$brain" | cut -f1)"
printf 'wall time               %8.1f s\n' "$elapsed"
printf 'CPU time, whole run     %8.2f s  = %.3f %% of one core   (target < 1 %%: ratio %.2f)\n' \
    "$cpu" "$share" "$(echo "$share / 1" | bc -l)"
printf 'CPU time, after %3d s   %8.2f s  = %.3f %% of one core   (ratio %.2f)\n' \
    "$settle" "$steady_cpu" "$steady_share" "$(echo "$steady_share / 1" | bc -l)"
printf 'peak memory (VmHWM)     %8.1f MiB                       (target < 80 MiB: ratio %.2f)\n' \
    "$(echo "$hwm / 1024" | bc -l)" "$(echo "$hwm / 1024 / 80" | bc -l)"
printf 'resident at %3d s / end  %7.1f / %.1f MiB\n' "$settle" "$(echo "$settled_rss / 1024" | bc -l)" \
    "$(echo "$rss / 1024" | bc -l)"
