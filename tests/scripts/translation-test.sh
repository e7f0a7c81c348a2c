#!/usr/bin/env bash
# The English translation covers every text the sources mark, as they are now: a text added or
# changed without its English fails here, and so does one the translation still holds but the
# sources no longer use.
#   translation-test.sh LUPDATE ROOT
set -euo pipefail
lupdate=$1
root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/translations/halvorn_en.ts" "$work/halvorn_en.ts"
(cd "$root" && "$lupdate" -locations none -no-obsolete -tr-function-alias QT_TRANSLATE_NOOP+=HALVORN_TR_NOOP \
  src -ts "$work/halvorn_en.ts") >"$work/lupdate.log" 2>&1 || {
  cat "$work/lupdate.log" >&2
  exit 1
}
failed=0
if ! cmp -s "$root/translations/halvorn_en.ts" "$work/halvorn_en.ts"; then
  echo "translations/halvorn_en.ts is not up to date with the sources (build the target halvorn_update_translations):" >&2
  diff -u "$root/translations/halvorn_en.ts" "$work/halvorn_en.ts" >&2 || true
  failed=1
fi
if grep -q 'type="unfinished"\|type="vanished"\|type="obsolete"' "$work/halvorn_en.ts"; then
  echo "texts without their English:" >&2
  grep -B2 'type="unfinished"' "$work/halvorn_en.ts" | grep '<source>' >&2 || true
  failed=1
fi
exit $failed
