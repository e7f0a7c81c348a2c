#!/usr/bin/env bash
# The core must build without Qt or X11: fail on any include of theirs under src/core.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if grep -rnE '^\s*#\s*include\s*[<"](Q[A-Za-z]*|Qt[A-Za-z]*/[^>"]*|X11/[^>"]*|xcb/[^>"]*)[>"]' "$root/src/core"; then
  echo "src/core includes a Qt or X11 header (above); the core must stay UI-free." >&2
  exit 1
fi
