#!/usr/bin/env bash
# Checks the sources the build cannot: the layers depend downwards only, platform names stay in
# the platform layer, and every source is formatted. Prints each violation and fails on any.
#   check-sources.sh [ROOT]    ROOT defaults to this checkout
set -uo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
src="$root/src"
layers=(core platform state views app)
failed=0

fail() {
  echo "$1" >&2
  failed=1
}

sources() { find "$src" -type f \( -name '*.cpp' -o -name '*.h' \) | sort; }

# Dependencies point one way: core <- platform <- state <- views <- app. A quoted include names
# the file beside the includer first, then a file under a library's include root (one per
# library: its own folder); anything else is not ours.
check_layers() {
  local hits
  hits=$(
    {
      (cd "$src" && find . -type f -name '*.h' | sed 's|^\./|FILE |')
      (cd "$src" && grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' --include='*.cpp' --include='*.h' .)
    } | awk -v order="${layers[*]}" '
      BEGIN { n = split(order, names, " "); for (i = 1; i <= n; i++) rank[names[i]] = i }
      $1 == "FILE" { exists[$2] = 1; next }
      {
        split($0, parts, ":")
        file = substr(parts[1], 3)
        match($0, /"[^"]+"/)
        name = substr($0, RSTART + 1, RLENGTH - 2)
        split(file, segments, "/")
        layer = segments[1]
        dir = file
        sub(/\/[^\/]*$/, "", dir)
        target = ""
        if ((dir "/" name) in exists) target = layer
        else for (i = 1; i <= n; i++) if ((names[i] "/" name) in exists) { target = names[i]; break }
        if (target != "" && rank[target] > rank[layer])
          printf "src/%s: %s includes \"%s\" of the higher layer %s\n", file, layer, name, target
      }')
  [ -n "$hits" ] && fail "$hits"
}

# Names of the desktop's services belong to the platform layer alone: X11 and xcb, inotify,
# D-Bus, the tray protocols, EWMH atoms and the XDG folder variables.
check_platform_names() {
  local pattern='#[[:space:]]*include[[:space:]]*[<"](X11/|xcb/|sys/inotify\.h|QDBus|QtDBus/|QSystemTrayIcon)|XDG_[A-Z_]+|_NET_[A-Z_]+|StatusNotifier|com\.canonical\.dbusmenu'
  local hits
  hits=$(grep -rnE "$pattern" "$src" --include='*.cpp' --include='*.h' | grep -v "^$src/platform/")
  [ -n "$hits" ] && fail "platform names outside src/platform:
${hits//"$root/"/}"
}

# The core sees no Qt at all; the state layer no widgets.
check_toolkit() {
  local hits widgets
  hits=$(grep -rnE '^\s*#\s*include\s*[<"](Q[A-Za-z]*|Qt[A-Za-z]*/[^>"]*)[>"]' "$src/core")
  [ -n "$hits" ] && fail "Qt in the UI-free core:
${hits//"$root/"/}"
  widgets=$(qt_widgets_headers)
  if [ -n "$widgets" ]; then
    hits=$(grep -rnE "^\s*#\s*include\s*<(QtWidgets/[^>]*|($widgets))>" "$src/state")
    [ -n "$hits" ] && fail "widgets in the state layer:
${hits//"$root/"/}"
  fi
}

# The class headers of Qt Widgets, as one alternation.
qt_widgets_headers() {
  local dir
  for dir in /usr/include/x86_64-linux-gnu/qt6/QtWidgets /usr/include/qt6/QtWidgets; do
    if [ -d "$dir" ]; then
      find "$dir" -maxdepth 1 -type f -name 'Q*' ! -name '*.h' -printf '%f\n' | sort | paste -sd'|'
      return
    fi
  done
}

# Each library exports one include root, its own folder, so a header has one name.
check_include_roots() {
  local file hits
  while IFS= read -r file; do
    hits=$(grep -nE 'target_include_directories' "$file" | grep -vE 'PUBLIC \$\{CMAKE_CURRENT_SOURCE_DIR\}\)$')
    [ -n "$hits" ] && fail "${file#"$root/"}: a library exports more than its own folder: $hits"
  done < <(find "$src" -name CMakeLists.txt)
}

check_formatting() {
  local hits
  hits=$(cd "$root" && find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --style=file --dry-run 2>&1 | grep -oE '^[^:]+:[0-9]+:[0-9]+: (warning|error)' | cut -d: -f1,2 | sort -u)
  [ -n "$hits" ] && fail "not formatted (clang-format -i FILE), first lines that differ:
$hits"
}

check_layers
check_platform_names
check_toolkit
check_include_roots
check_formatting
exit "$failed"
