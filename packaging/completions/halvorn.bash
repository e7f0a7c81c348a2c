# bash completion for halvorn: the modes, then the status mode's options and formats.
_halvorn() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]} word mode=
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        case $word in --status | --report | --report=*) mode=${mode:-${word%%=*}} ;; esac
    done
    case $prev in
        --format)
            if [ "$mode" = --report ]; then
                mapfile -t COMPREPLY < <(compgen -W 'table json csv' -- "$cur")
            else
                mapfile -t COMPREPLY < <(compgen -W 'text json waybar' -- "$cur")
            fi
            return ;;
        --report)
            mapfile -t COMPREPLY < <(compgen -W 'daily monthly conversations' -- "$cur")
            return ;;
        --since | --until) return ;;  # a date, YYYY-MM-DD
    esac
    case $mode in
        --status) mapfile -t COMPREPLY < <(compgen -W '--format --watch' -- "$cur") ;;
        --report) mapfile -t COMPREPLY < <(compgen -W '--since --until --format' -- "$cur") ;;
        *) mapfile -t COMPREPLY < <(compgen -W '--dump-json --status --report --version --help' -- "$cur") ;;
    esac
}
complete -F _halvorn halvorn
