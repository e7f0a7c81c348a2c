# fish completion for halvorn: the modes, then the status mode's options and formats.
complete -c halvorn -f
complete -c halvorn -l dump-json -n 'not __fish_seen_argument -l status' -d '扫描一次，以 JSON 输出额度与系统占用后退出'
complete -c halvorn -l status -n 'not __fish_seen_argument -l status' -d '输出当前额度与系统占用后退出'
complete -c halvorn -l version -n 'not __fish_seen_argument -l status' -d '显示版本后退出'
complete -c halvorn -l help -n 'not __fish_seen_argument -l status' -d '显示本帮助后退出'
complete -c halvorn -l format -x -a 'text json waybar' -n '__fish_seen_argument -l status' -d '输出格式'
complete -c halvorn -l watch -n '__fish_seen_argument -l status' -d '持续运行，数据变化时输出新的一行'
