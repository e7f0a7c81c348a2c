# fish completion for halvorn: the modes, then the status and report modes' options.
complete -c halvorn -f
set -l modes '__fish_seen_argument -l status -l report'
complete -c halvorn -l dump-json -n "not $modes" -d '扫描一次，以 JSON 输出额度与系统占用后退出'
complete -c halvorn -l status -n "not $modes" -d '输出当前额度与系统占用后退出'
complete -c halvorn -l report -r -n "not $modes" -d '输出历史用量报表后退出'
complete -c halvorn -x -a 'daily monthly conversations' -n 'test (commandline -opc)[-1] = --report'
complete -c halvorn -l version -n "not $modes" -d '显示版本后退出'
complete -c halvorn -l help -n "not $modes" -d '显示本帮助后退出'
complete -c halvorn -l format -x -a 'text json waybar' -n '__fish_seen_argument -l status' -d '输出格式'
complete -c halvorn -l watch -n '__fish_seen_argument -l status' -d '持续运行，数据变化时输出新的一行'
complete -c halvorn -l format -x -a 'table json csv' -n '__fish_seen_argument -l report' -d '输出格式'
complete -c halvorn -l since -x -n '__fish_seen_argument -l report' -d '从该日起（YYYY-MM-DD）'
complete -c halvorn -l until -x -n '__fish_seen_argument -l report' -d '至该日止（YYYY-MM-DD）'
