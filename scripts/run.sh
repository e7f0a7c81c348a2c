#!/usr/bin/env bash
# Builds Halvorn (Release) and runs it; every argument passes through, e.g. --dump-json.
# Build output goes to standard error so the program's own output stays clean.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" run >&2
build="$root/build/release"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORN_TESTS=OFF >&2
fi
cmake --build "$build" --target halvorn -j"$(nproc)" >&2
exec "$build/src/app/halvorn" "$@"
