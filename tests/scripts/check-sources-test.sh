#!/usr/bin/env bash
# The source checks pass on the tree and fail on each kind of planted violation.
#   check-sources-test.sh ROOT
set -euo pipefail
root=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

copy() {
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree"
  cp -r "$root/src" "$root/scripts" "$root/.clang-format" "$scratch/tree/"
  mkdir -p "$scratch/tree/tests" "$scratch/tree/bench" "$scratch/tree/fuzz"
}

expect() {
  local outcome=$1 what=$2 needle=${3:-}
  local output status=0
  output=$(bash "$scratch/tree/scripts/check-sources.sh" "$scratch/tree" 2>&1) || status=$?
  if [ "$outcome" = pass ] && [ "$status" -ne 0 ]; then
    echo "FAIL: $what: the check failed:" >&2
    echo "$output" >&2
    exit 1
  fi
  if [ "$outcome" = fail ]; then
    if [ "$status" -eq 0 ]; then
      echo "FAIL: $what: the check passed" >&2
      exit 1
    fi
    if [ -n "$needle" ] && ! grep -qF -- "$needle" <<<"$output"; then
      echo "FAIL: $what: no \"$needle\" in:" >&2
      echo "$output" >&2
      exit 1
    fi
  fi
  echo "ok: $what"
}

copy
expect pass "the tree as it is"

copy
sed -i '0,/#include "/s//#include "AppStateStore.h"\n#include "/' "$scratch/tree/src/core/text/TokenFormatter.cpp"
expect fail "the core includes the state layer" 'includes "AppStateStore.h" of the higher layer state'

copy
sed -i '0,/#include "/s//#include "popover\/StatusPopoverView.h"\n#include "/' "$scratch/tree/src/state/AppStateStore.cpp"
expect fail "the state layer includes a view" "of the higher layer views"

copy
printf '#include <xcb/xcb.h>\n' >>"$scratch/tree/src/views/components/StatusDot.cpp"
expect fail "an X11 header in src/views" "platform names outside src/platform"

copy
printf 'static const char* folder = "XDG_CONFIG_HOME";\n' >>"$scratch/tree/src/views/components/StatusDot.cpp"
expect fail "an XDG variable in src/views" "platform names outside src/platform"

copy
printf '#include <QWidget>\n' >>"$scratch/tree/src/state/ManagerTab.h"
expect fail "widgets in the state layer" "widgets in the state layer"

copy
printf 'int   misformatted ( ) { return 1 ; }\n' >>"$scratch/tree/src/core/text/TokenFormatter.cpp"
expect fail "a misformatted line" "src/core/text/TokenFormatter.cpp"
