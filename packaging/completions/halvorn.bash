# bash completion for halvorn: the modes, then the status mode's options and formats.
_halvorn() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]} word status=
    if [ "$prev" = --format ]; then
        mapfile -t COMPREPLY < <(compgen -W 'text json waybar' -- "$cur")
        return
    fi
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        [ "$word" = --status ] && status=1
    done
    if [ -n "$status" ]; then
        mapfile -t COMPREPLY < <(compgen -W '--format --watch' -- "$cur")
    else
        mapfile -t COMPREPLY < <(compgen -W '--dump-json --status --version --help' -- "$cur")
    fi
}
complete -F _halvorn halvorn
