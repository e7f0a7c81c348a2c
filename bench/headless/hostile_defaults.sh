#!/usr/bin/env bash
# `halvorn --dump-json` with hostile defaults files in an empty home: a FIFO, a link to /dev/zero,
# 50 MB of "[", a settings document of 3 MiB of "[", and a sound file for comparison. For each:
# exit status, whether the report holds the default budget, wall time and peak memory.
# Target: status 0, default settings, peak resident memory under 64 MiB.
#
# Needs GNU time (/usr/bin/time). Environment: HALVORN (the program; built in Release into
# HALVORN_HEADLESS_BUILD when unset).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
if [[ ! -x /usr/bin/time ]]; then
    echo "GNU time is missing: apt-get install time" >&2
    exit 2
fi
halvorn=${HALVORN:-}
if [[ -z "$halvorn" ]]; then
    build=${HALVORN_HEADLESS_BUILD:-/tmp/halvorn-bench-headless}
    options=(-DCMAKE_BUILD_TYPE=Release)
    [[ -f "$build/CMakeCache.txt" ]] || options+=(-DHALVORN_TESTS=OFF)
    cmake -S "$root" -B "$build" -G Ninja "${options[@]}" >/dev/null
    cmake --build "$build" -j2 --target halvorn >/dev/null
    halvorn=$(find "$build" -type f -name halvorn -perm -u+x | head -n 1)
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
key=com.morvanta.halvorn.settings.v3
failed=0
printf '%-32s %6s %8s %10s %12s\n' case status default "wall s" "peak KiB"
for name in sound fifo dev-zero brackets-50MB document-brackets; do
    home="$work/$name"
    config="$home/.config/halvorn"
    mkdir -p "$config"
    case $name in
        sound) printf '{"other": 1}' >"$config/defaults.json" ;;
        fifo) mkfifo "$config/defaults.json" ;;
        dev-zero) ln -s /dev/zero "$config/defaults.json" ;;
        brackets-50MB) head -c 50000000 /dev/zero | tr '\0' '[' >"$config/defaults.json" ;;
        document-brackets)
            { printf '{"%s": "' "$key"; head -c 3145728 /dev/zero | tr '\0' '['; printf '"}'; } >"$config/defaults.json" ;;
    esac
    status=0
    env -i HOME="$home" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen timeout 60 \
        /usr/bin/time -f '%e %M' -o "$work/time" "$halvorn" --dump-json >"$work/out" 2>"$work/err" || status=$?
    read -r wall peak <"$work/time" || { wall=?; peak=0; }
    default=no
    grep -q '"budget5h": 10000000' "$work/out" && default=yes
    printf '%-32s %6s %8s %10s %12s\n' "$name" "$status" "$default" "$wall" "$peak"
    if [[ $status -ne 0 || $default != yes || $peak -ge 65536 ]]; then failed=1; fi
done
exit $failed
