#!/usr/bin/env bash
# Installs the Debian packages Halvorn needs: `setup.sh run` what building and running the
# program needs, `setup.sh test` (the default) that plus what the tests and the end-to-end runs
# add. Quick when everything is already there: apt is only touched for missing packages.
set -euo pipefail

# Building and running: compiler and build tools, the libraries, and the Qt plugins and fonts the
# program loads at run time (SVG and image formats, Wayland, CJK text).
run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins libqt6svg6 qt6-wayland
  qt6-l10n-tools qt6-tools-dev  # the English translation: lupdate, lrelease and their CMake functions
  libsimdjson-dev nlohmann-json3-dev libicu-dev
  libxcb1-dev libxcb-ewmh-dev libxcb-shape0-dev
  fonts-noto-cjk
)

# What the tests add.
packages=(
  git clang-format
  desktop-file-utils appstream lintian dpkg-dev
  libgtest-dev libgmock-dev libbenchmark-dev time bc
  clang libclang-rt-14-dev
  xvfb xauth openbox tint2 x11-utils xdotool dbus dbus-x11 xfce4-panel xfconf xcompmgr x11-apps
  gnome-shell gnome-shell-extension-appindicator sway waybar grim dunst
  tesseract-ocr tesseract-ocr-eng  # reads the label GNOME Shell draws
  # Plasma: the shell with its desktop layout (panel, system tray), its window manager, the
  # watcher's daemon.
  plasma-workspace plasma-desktop kwin-x11 kded5 kactivitymanagerd
  at-spi2-core  # the accessibility bus a screen reader reads
  time faketime  # the benchmarks: a child's peak memory, a pinned clock
  strace  # the status benchmark: which files a run opens
  zsh fish  # the shell completions, as those shells take them
)

case "${1:-test}" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${run_packages[@]}" "${packages[@]}") ;;
  *)
    echo "usage: setup.sh [run|test]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
