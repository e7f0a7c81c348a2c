#!/usr/bin/env bash
# Builds the Debian package from an already built tree, then checks what a user would get:
# its dependencies, the extracted program running from its own folder, the desktop entry and
# AppStream data as installed, and lintian.
# Usage: package-test.sh BUILD_FOLDER VERSION LICENSE_FILE
set -euo pipefail
build=$1
version=$2
license=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "package-test: $*" >&2
  exit 1
}

# CPack installs from the build tree as it is; nothing is compiled again.
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  fail "cpack failed"
}
deb="$work/out/halvorn_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $(basename "$deb") in: $(ls "$work/out")"

# Dependencies: the libraries shlibdeps found plus the plugins and font loaded at run time.
depends=$(dpkg-deb --field "$deb" Depends)
for wanted in libqt6core6 libqt6widgets6 libqt6svg6 qt6-image-formats-plugins qt6-wayland fonts-noto-cjk; do
  grep -Eq "(^|, )$wanted( |,|$)" <<<"$depends" || fail "Depends lacks $wanted: $depends"
done
[ "$(dpkg-deb --field "$deb" Architecture)" = amd64 ] || fail "not amd64"

root="$work/root"
dpkg -x "$deb" "$root"
program="$root/usr/bin/halvorn"
[ -x "$program" ] || fail "no usr/bin/halvorn in the package"
# The interactive part, loaded by the program from beside its own folder (its Qt libraries are
# what the Depends above list).
[ -s "$root/usr/libexec/halvorn/halvorn-interactive.so" ] || fail "no interactive module in the package"
for file in usr/share/doc/halvorn/copyright usr/share/doc/halvorn/changelog.gz \
  usr/share/icons/hicolor/scalable/apps/org.halvorn.Halvorn.svg usr/share/icons/hicolor/48x48/apps/org.halvorn.Halvorn.png \
  usr/share/icons/hicolor/256x256/apps/org.halvorn.Halvorn.png usr/share/man/man1/halvorn.1.gz \
  usr/share/bash-completion/completions/halvorn usr/share/zsh/vendor-completions/_halvorn \
  usr/share/fish/vendor_completions.d/halvorn.fish; do
  [ -s "$root/$file" ] || fail "missing $file"
done
gzip -t "$root/usr/share/doc/halvorn/changelog.gz" || fail "changelog.gz is no gzip file"
# The manual page names the version it came with and every option `--help` lists.
manual=$(zcat "$root/usr/share/man/man1/halvorn.1.gz")
grep -q "halvorn $version" <<<"$manual" || fail "the manual page does not name version $version"
for option in dump-json status format watch report since until version help; do
  grep -qF -- "\\-\\-${option//-/\\-}" <<<"$manual" || fail "the manual page lacks --$option"
done

# The extracted copy runs from where it lies, with an empty home and no display.
home="$work/home"
mkdir -p "$home"
run() { env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" XDG_CONFIG_HOME= QT_QPA_PLATFORM= "$program" "$@"; }
[ "$(run --version)" = "halvorn $version" ] || fail "--version printed: $(run --version)"
report=$(run --dump-json) || fail "--dump-json failed"
# Without its interactive part the program says so and fails; the command-line modes still work.
mkdir -p "$work/alone" && cp "$program" "$work/alone/halvorn"
if env -u DISPLAY HOME="$home" QT_QPA_PLATFORM=offscreen "$work/alone/halvorn" 2>"$work/alone.err"; then
  fail "started without its interactive part"
fi
grep -q "cannot load the interactive program" "$work/alone.err" || fail "no word of the missing part: $(cat "$work/alone.err")"
[ "$(env HOME="$home" "$work/alone/halvorn" --version)" = "halvorn $version" ] || fail "--version needs the interactive part"
grep -q '"quotaSnapshot"' <<<"$report" && grep -q '"systemMetrics"' <<<"$report" || fail "not a report: $report"
# The English translation comes with it and is found from where the program lies.
[ -s "$root/usr/share/halvorn/translations/halvorn_en.qm" ] || fail "no English translation in the package"
help=$(LC_ALL=en_US.UTF-8 LANGUAGE= run --help) || fail "--help failed in English"
grep -q '^Usage: halvorn ' <<<"$help" || fail "--help under en_US is not in English: $help"

entry=$(find "$root/usr/share/applications" -name '*.desktop')
[ "$(wc -l <<<"$entry")" = 1 ] || fail "expected one desktop entry: $entry"
desktop-file-validate "$entry" || fail "desktop-file-validate"
for line in Exec=halvorn Icon=org.halvorn.Halvorn StartupWMClass=Halvorn X-GNOME-UsesNotifications=true; do
  grep -qx "$line" "$entry" || fail "$(basename "$entry") lacks $line"
done
# The entry's icon is one the package installs, under the name the program asks the theme for.
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -s "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no icon $icon installed"
metainfo=$(find "$root/usr/share/metainfo" -name '*.metainfo.xml')
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 || {
  cat "$work/appstream.log" >&2
  fail "appstreamcli validate"
}
grep -q "<launchable type=\"desktop-id\">$(basename "$entry")</launchable>" "$metainfo" ||
  fail "the metainfo does not name $(basename "$entry")"
grep -q '<id>org.halvorn.Halvorn</id>' "$metainfo" || fail "the application id changed"

# One licence, MIT, said the same way by the source's LICENSE, the package's copyright file
# (holder and text word for word) and the AppStream data.
copyright="$root/usr/share/doc/halvorn/copyright"
grep -qx 'MIT License' "$license" || fail "$license is not the MIT licence"
grep -qx 'License: MIT' "$copyright" || fail "the copyright file does not say MIT"
holder=$(sed -n 's/^Copyright (c) //p' "$license")
grep -qx "Copyright: $holder" "$copyright" || fail "the copyright file does not name $holder"
stated=$(sed -n '/^License: MIT$/,$p' "$copyright" | tail -n +2 | sed -e 's/^ //' -e 's/^\.$//')
[ "$stated" = "$(sed -n '/^Permission is hereby granted/,$p' "$license")" ] ||
  fail "the copyright file's licence text differs from $license"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo does not say MIT"
[ "$(dpkg-deb --field "$deb" Maintainer)" = "Halvorn developers <halvorn@example.org>" ] ||
  fail "the maintainer changed: $(dpkg-deb --field "$deb" Maintainer)"

# Clean, with no overrides.
lintian --fail-on error,warning "$deb" 2>&1 | grep -v 'running with root privileges' >"$work/lintian.log" || true
lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || {
  cat "$work/lintian.log" >&2
  fail "lintian"
}
[ ! -s "$work/lintian.log" ] || {
  cat "$work/lintian.log" >&2
  fail "lintian reported tags"
}
echo "package-test: $(basename "$deb") passed"
