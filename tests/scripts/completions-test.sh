#!/usr/bin/env bash
# The shell completions as each shell offers them: bash and fish complete the modes, then the
# status and report modes' options and values; zsh's file must parse.
# Usage: completions-test.sh COMPLETIONS_FOLDER
set -euo pipefail
folder=$1
failures=0
expect() {  # what, wanted, got
  if [ "$2" != "$3" ]; then
    echo "completions-test: $1: wanted [$2], got [$3]" >&2
    failures=$((failures + 1))
  fi
}

bash_offers() {  # the words typed so far, the last one being completed
  bash -c 'source "$1"; shift; COMP_WORDS=(halvorn "$@"); COMP_CWORD=$#; _halvorn; echo "${COMPREPLY[*]}"' \
    _ "$folder/halvorn.bash" "$@"
}
expect "bash, the modes" "--dump-json --status --report --version --help" "$(bash_offers "")"
expect "bash, a prefix" "--status" "$(bash_offers --st)"
expect "bash, after --status" "--format --watch" "$(bash_offers --status "")"
expect "bash, the formats" "text json waybar" "$(bash_offers --status --format "")"
expect "bash, the reports" "daily monthly conversations" "$(bash_offers --report "")"
expect "bash, after --report" "--since --until --format" "$(bash_offers --report daily "")"
expect "bash, the report's formats" "table json csv" "$(bash_offers --report=monthly --format "")"

fish_offers() {  # a command line ending where completion is asked
  fish --no-config -c "source $folder/halvorn.fish; complete -C '$1'" | cut -f1 | sort | paste -sd' '
}
expect "fish, the modes" "--dump-json --help --report --status --version" "$(fish_offers 'halvorn --')"
expect "fish, after --status" "--format --watch" "$(fish_offers 'halvorn --status --')"
expect "fish, the formats" "json text waybar" "$(fish_offers 'halvorn --status --format ')"
expect "fish, the reports" "conversations daily monthly" "$(fish_offers 'halvorn --report ')"
expect "fish, after --report" "--format --since --until" "$(fish_offers 'halvorn --report daily --')"
expect "fish, the report's formats" "csv json table" "$(fish_offers 'halvorn --report daily --format ')"

zsh -n "$folder/_halvorn" || { echo "completions-test: _halvorn does not parse" >&2; failures=$((failures + 1)); }
head -1 "$folder/_halvorn" | grep -qx '#compdef halvorn' || { echo "completions-test: _halvorn lacks #compdef" >&2; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] || exit 1
echo "completions-test: passed"
