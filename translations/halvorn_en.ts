<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Capsule</name>
    <message>
        <source>打开 Halvorn 控制台</source>
        <translation>Open the Halvorn console</translation>
    </message>
</context>
<context>
    <name>Components</name>
    <message>
        <source>超额</source>
        <translation>Over</translation>
    </message>
    <message>
        <source>剩余</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>同步当前剩余</source>
        <translation>Sync remaining</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>当前实际剩余</source>
        <translation>Actual remaining</translation>
    </message>
    <message>
        <source>立即同步</source>
        <translation>Sync now</translation>
    </message>
</context>
<context>
    <name>Console</name>
    <message>
        <source>总控与预览</source>
        <translation>Overview</translation>
    </message>
    <message>
        <source>图标与外观</source>
        <translation>Icon &amp; Look</translation>
    </message>
    <message>
        <source>应用栏与资源</source>
        <translation>Apps &amp; System</translation>
    </message>
    <message>
        <source>额度与校准</source>
        <translation>Quota &amp; Sync</translation>
    </message>
    <message>
        <source>切换到 %1</source>
        <translation>Switch to %1</translation>
    </message>
    <message>
        <source>尺寸与间距</source>
        <translation>Size and spacing</translation>
    </message>
    <message>
        <source>同步调整状态栏主图标、运行应用图标尺寸与整体紧凑度</source>
        <translation>Scales the main icon, the app icons and the spacing in the panel together</translation>
    </message>
    <message>
        <source>图标大小</source>
        <translation>Icon size</translation>
    </message>
    <message>
        <source>排版密度</source>
        <translation>Density</translation>
    </message>
    <message>
        <source>面板文字颜色</source>
        <translation>Panel text colour</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>浅色</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>深色</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>主图标样式与自定义图标</source>
        <translation>Main icon style and custom icon</translation>
    </message>
    <message>
        <source>支持动态额度圆环、内置矢量图标或上传本地任意图标</source>
        <translation>A live quota ring, a built-in icon or any image of your own</translation>
    </message>
    <message>
        <source>主图标样式</source>
        <translation>Main icon style</translation>
    </message>
    <message>
        <source>支持 PNG / JPG / SVG / ICNS</source>
        <translation>PNG / JPG / SVG / ICNS</translation>
    </message>
    <message>
        <source>选择本地图标…</source>
        <translation>Choose an image…</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>单色模板适配</source>
        <translation>Monochrome template</translation>
    </message>
    <message>
        <source>自动跟随系统面板浅色/深色主题着色</source>
        <translation>Tinted to follow the panel’s light or dark theme</translation>
    </message>
    <message>
        <source>已加载自定义图标</source>
        <translation>Custom icon loaded</translation>
    </message>
    <message>
        <source>尚未选择本地图标</source>
        <translation>No image chosen yet</translation>
    </message>
    <message>
        <source>当前活跃窗口 (%1)</source>
        <translation>Open windows (%1)</translation>
    </message>
    <message>
        <source>系统资源监控样式</source>
        <translation>System load display</translation>
    </message>
    <message>
        <source>实时显示本机的 CPU 与物理内存负载</source>
        <translation>Live CPU and memory load of this computer</translation>
    </message>
    <message>
        <source>显示样式</source>
        <translation>Style</translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>采样刷新间隔</source>
        <translation>Refresh interval</translation>
    </message>
    <message>
        <source>正在运行的应用栏</source>
        <translation>Running apps strip</translation>
    </message>
    <message>
        <source>在状态栏中直观展示运行中的应用图标，下圆点标注当前焦点应用</source>
        <translation>Shows running apps’ icons in the panel; a dot marks the focused one</translation>
    </message>
    <message>
        <source>展示模式</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>状态栏最多展示应用数</source>
        <translation>Most apps in the panel</translation>
    </message>
    <message>
        <source>在状态栏中隐藏「文件管理器」</source>
        <translation>Hide the file manager in the panel</translation>
    </message>
    <message>
        <source>专注于工作应用时减少常驻占位</source>
        <translation>Saves room for the apps you work in</translation>
    </message>
    <message>
        <source>刷新列表</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>%1 个</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>当前 CPU</source>
        <translation>CPU now</translation>
    </message>
    <message>
        <source>当前内存</source>
        <translation>Memory now</translation>
    </message>
    <message>
        <source>5小时真实消耗：%1 Token</source>
        <translation>Actual use in 5h: %1 tokens</translation>
    </message>
    <message>
        <source>新输入 %1 · 输出 %2 · 缓存命中 %3%</source>
        <translation>New input %1 · output %2 · cache hits %3%</translation>
    </message>
    <message>
        <source>今日累计：%1 · 近7天：%2</source>
        <translation>Today: %1 · last 7 days: %2</translation>
    </message>
    <message>
        <source>状态栏与额度控制台</source>
        <translation>Panel &amp; quota console</translation>
    </message>
    <message>
        <source>  文件  编辑  视图</source>
        <translation>  File  Edit  View</translation>
    </message>
    <message>
        <source>主图标</source>
        <translation>Main icon</translation>
    </message>
    <message>
        <source>显示动态额度环、内置图标或自定义图片</source>
        <translation>The live quota ring, a built-in icon or your own image</translation>
    </message>
    <message>
        <source>Morvanta 额度消耗</source>
        <translation>Morvanta quota use</translation>
    </message>
    <message>
        <source>实时展示剩余比例或 5 小时窗口实际 Token</source>
        <translation>The share left or the actual tokens of the 5-hour window, live</translation>
    </message>
    <message>
        <source>系统资源占用 (CPU / 内存)</source>
        <translation>System load (CPU / memory)</translation>
    </message>
    <message>
        <source>原生 /proc 采样，零额外子进程开销</source>
        <translation>Read from /proc, no extra processes</translation>
    </message>
    <message>
        <source>正在运行的应用图标</source>
        <translation>Running app icons</translation>
    </message>
    <message>
        <source>把活跃窗口应用图标直接展示在状态栏中</source>
        <translation>The icons of apps with open windows, in the panel</translation>
    </message>
    <message>
        <source>状态栏总开关</source>
        <translation>Panel item</translation>
    </message>
    <message>
        <source>随时启用 Halvorn 状态栏插件，或一键停用彻底恢复桌面原始面板</source>
        <translation>Turn the Halvorn panel item on, or off to leave the panel as it was</translation>
    </message>
    <message>
        <source>启用顶部状态栏插件</source>
        <translation>Show the panel item</translation>
    </message>
    <message>
        <source>关闭后会立即从系统状态栏移除并停止后台采样，恢复原本样式</source>
        <translation>Off removes it from the panel at once and stops sampling in the background</translation>
    </message>
    <message>
        <source>启用桌面悬浮条 (HUD)</source>
        <translation>Show the floating capsule (HUD)</translation>
    </message>
    <message>
        <source>在桌面角落常驻一条轻量级液态玻璃信息胶囊，适合面板空间紧张的桌面</source>
        <translation>A small glass capsule in a corner of the desktop, for panels short of room</translation>
    </message>
    <message>
        <source>重置悬浮条位置</source>
        <translation>Reset capsule position</translation>
    </message>
    <message>
        <source>状态栏显示模块</source>
        <translation>Panel modules</translation>
    </message>
    <message>
        <source>按需自由组合需要常驻在状态栏上的组件</source>
        <translation>Choose what the panel item shows</translation>
    </message>
    <message>
        <source>常规行为</source>
        <translation>Behaviour</translation>
    </message>
    <message>
        <source>控制管理器窗口关闭与开机行为</source>
        <translation>What closing this window and logging in do</translation>
    </message>
    <message>
        <source>关闭本窗口后在任务栏隐藏图标</source>
        <translation>Hide from the taskbar when closed</translation>
    </message>
    <message>
        <source>仅保留状态栏入口，保持任务栏整洁</source>
        <translation>Only the panel item stays, the taskbar keeps tidy</translation>
    </message>
    <message>
        <source>登录时自动启动</source>
        <translation>Start at login</translation>
    </message>
    <message>
        <source>额度提醒</source>
        <translation>Quota alerts</translation>
    </message>
    <message>
        <source>剩余额度低于 20%、10% 或用尽时发送桌面通知，恢复后再提醒一次</source>
        <translation>A desktop notification below 20 %, below 10 % and when used up, and once it recovers</translation>
    </message>
    <message>
        <source>实时状态栏效果预览</source>
        <translation>Live panel preview</translation>
    </message>
    <message>
        <source>已在顶部状态栏生效</source>
        <translation>Live in the panel</translation>
    </message>
    <message>
        <source>预览模式（当前未挂载到系统状态栏）</source>
        <translation>Preview only (not in the panel)</translation>
    </message>
    <message>
        <source>状态栏额度显示格式</source>
        <translation>Quota format in the panel</translation>
    </message>
    <message>
        <source>统计精确真实 Token（新输入 + 输出），不把重复缓存命中混入消耗</source>
        <translation>Counts actual tokens (new input + output); cache hits are not counted as use</translation>
    </message>
    <message>
        <source>与 Morvanta 客户端精准同步校准</source>
        <translation>Sync with the Morvanta client</translation>
    </message>
    <message>
        <source>在 Morvanta 客户端设置中查看当前剩余百分比并同步，之后每步真实消耗都会按增量精准扣减</source>
        <translation>Enter the share left shown in the Morvanta client’s settings; every step’s actual use is taken off it from then on</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>订阅档位与 5 小时参考池上限</source>
        <translation>Plan and 5-hour budget</translation>
    </message>
    <message>
        <source>自定义 5h Token 上限</source>
        <translation>Custom 5h token budget</translation>
    </message>
    <message>
        <source>最近活跃会话明细</source>
        <translation>Recent conversations</translation>
    </message>
    <message>
        <source>按真实新增输入与输出 Token 排序</source>
        <translation>By actual new input and output tokens</translation>
    </message>
    <message>
        <source>停用并恢复原状</source>
        <translation>Turn off and restore</translation>
    </message>
    <message>
        <source>启用状态栏增强</source>
        <translation>Turn on the panel item</translation>
    </message>
    <message>
        <source>状态栏增强已启用</source>
        <translation>Panel item is on</translation>
    </message>
    <message>
        <source>已恢复系统默认状态栏</source>
        <translation>Panel restored to default</translation>
    </message>
</context>
<context>
    <name>Core</name>
    <message>
        <source>已超额</source>
        <translation>Over quota</translation>
    </message>
    <message>
        <source>低额度</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>适中</source>
        <translation>Moderate</translation>
    </message>
    <message>
        <source>充沛</source>
        <translation>Ample</translation>
    </message>
    <message>
        <source>自定义</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>动态圆环</source>
        <translation>Ring</translation>
    </message>
    <message>
        <source>内置图标</source>
        <translation>Built-in</translation>
    </message>
    <message>
        <source>自定义图标</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>剩余%</source>
        <translation>Left %</translation>
    </message>
    <message>
        <source>5h Token</source>
        <translation>5h tokens</translation>
    </message>
    <message>
        <source>百分比+Token</source>
        <translation>% + tokens</translation>
    </message>
    <message>
        <source>双行紧凑</source>
        <translation>Stacked</translation>
    </message>
    <message>
        <source>单行文字</source>
        <translation>One line</translation>
    </message>
    <message>
        <source>微型柱</source>
        <translation>Mini bars</translation>
    </message>
    <message>
        <source>活跃应用栏</source>
        <translation>Recent apps</translation>
    </message>
    <message>
        <source>仅当前前台</source>
        <translation>Frontmost only</translation>
    </message>
    <message>
        <source>紧凑</source>
        <translation>Compact</translation>
    </message>
    <message>
        <source>标准</source>
        <translation>Regular</translation>
    </message>
    <message>
        <source>宽松</source>
        <translation>Relaxed</translation>
    </message>
    <message>
        <source>5小时窗口</source>
        <translation>5-hour window</translation>
    </message>
    <message>
        <source>今日</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>近7天</source>
        <translation>Last 7 days</translation>
    </message>
    <message>
        <source>5小时</source>
        <translation>5h</translation>
    </message>
    <message>
        <source>7天</source>
        <translation>7d</translation>
    </message>
    <message>
        <source>日</source>
        <translation>Sun</translation>
    </message>
    <message>
        <source>一</source>
        <translation>Mon</translation>
    </message>
    <message>
        <source>二</source>
        <translation>Tue</translation>
    </message>
    <message>
        <source>三</source>
        <translation>Wed</translation>
    </message>
    <message>
        <source>四</source>
        <translation>Thu</translation>
    </message>
    <message>
        <source>五</source>
        <translation>Fri</translation>
    </message>
    <message>
        <source>六</source>
        <translation>Sat</translation>
    </message>
    <message>
        <source>今</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>剩余 %1% · %2</source>
        <translation>%1% left · %2</translation>
    </message>
    <message>
        <source>额度会随时间逐步恢复</source>
        <translation>The quota comes back gradually</translation>
    </message>
    <message>
        <source>约 %1 后开始恢复</source>
        <translation>Starts to come back in about %1</translation>
    </message>
    <message>
        <source>额度低于 20%</source>
        <translation>Quota below 20%</translation>
    </message>
    <message>
        <source>额度低于 10%</source>
        <translation>Quota below 10%</translation>
    </message>
    <message>
        <source>额度已用尽</source>
        <translation>Quota used up</translation>
    </message>
    <message>
        <source>额度已恢复</source>
        <translation>Quota recovered</translation>
    </message>
    <message>
        <source>按当前速度 5 小时内不会用尽</source>
        <translation>Lasts beyond 5 hours at this pace</translation>
    </message>
    <message>
        <source>按当前速度约 %1 后用尽</source>
        <translation>Runs out in about %1 at this pace</translation>
    </message>
    <message>
        <source> · 已校准</source>
        <translation> · synced</translation>
    </message>
    <message>
        <source>5 小时已用 %1 / %2</source>
        <translation>Used in 5 hours: %1 / %2</translation>
    </message>
    <message>
        <source>速度 %1/分钟</source>
        <translation>Pace: %1/min</translation>
    </message>
    <message>
        <source>回血 %1 · 全部恢复 %2</source>
        <translation>Back in %1 · all back in %2</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>月份</source>
        <translation>Month</translation>
    </message>
    <message>
        <source>步数</source>
        <translation>Steps</translation>
    </message>
    <message>
        <source>新输入</source>
        <translation>New input</translation>
    </message>
    <message>
        <source>输出</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>缓存读取</source>
        <translation>Cache reads</translation>
    </message>
    <message>
        <source>实际消耗</source>
        <translation>Actual tokens</translation>
    </message>
    <message>
        <source>会话</source>
        <translation>Conversations</translation>
    </message>
    <message>
        <source>五小时峰值</source>
        <translation>5h peak</translation>
    </message>
    <message>
        <source>峰值占比</source>
        <translation>Peak share</translation>
    </message>
    <message>
        <source>合计</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>标题</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>模型</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>首次活动</source>
        <translation>First activity</translation>
    </message>
    <message>
        <source>最近活动</source>
        <translation>Last activity</translation>
    </message>
</context>
<context>
    <name>Help</name>
    <message>
        <source>用法：halvorn [--dump-json | --status [--format text|json|waybar] [--watch] | --report daily|monthly|conversations [--since 日期] [--until 日期] [--format table|json|csv] | --version | --help]
</source>
        <translation>Usage: halvorn [--dump-json | --status [--format text|json|waybar] [--watch] | --report daily|monthly|conversations [--since DATE] [--until DATE] [--format table|json|csv] | --version | --help]
</translation>
    </message>
    <message>
        <source>Morvanta 五小时额度监控：托盘、悬浮胶囊与控制台。

  --dump-json  扫描一次，以 JSON 输出额度与系统占用后退出
  --status     输出当前额度与系统占用（有运行中的实例时读取其状态文件）后退出
    --format   text（默认）、json 或 waybar
    --watch    持续运行，数据变化时输出新的一行
  --report     输出历史用量报表后退出：daily 按日、monthly 按月、conversations 按会话
    --since    从该日起（YYYY-MM-DD，本地时间）
    --until    至该日止（含当日）
    --format   table（默认）、json 或 csv
  --version    显示版本后退出
  --help       显示本帮助后退出
</source>
        <translation>Morvanta five-hour quota monitor: tray item, floating capsule and console.

  --dump-json  scan once, print the quota and system load as JSON, and exit
  --status     print the current quota and system load (from the running instance&apos;s
               state file when there is one) and exit
    --format   text (the default), json or waybar
    --watch    keep running, printing a new line whenever the figures change
  --report     print a usage report of the history and exit: daily, monthly or
               conversations
    --since    from this day on (YYYY-MM-DD, local time)
    --until    up to and including this day
    --format   table (the default), json or csv
  --version    print the version and exit
  --help       print this help and exit
</translation>
    </message>
</context>
<context>
    <name>Popover</name>
    <message>
        <source>· 活跃</source>
        <translation>· active</translation>
    </message>
    <message>
        <source>· 待机</source>
        <translation>· idle</translation>
    </message>
    <message>
        <source>已同步校准</source>
        <translation>Synced</translation>
    </message>
    <message>
        <source>%1 估算</source>
        <translation>%1 estimate</translation>
    </message>
    <message>
        <source>回血 %1 · 缓存 %2%</source>
        <translation>Back in %1 · cache %2%</translation>
    </message>
    <message>
        <source>缓存命中 %1% · 输入 %2 / 输出 %3</source>
        <translation>Cache %1% · in %2 / out %3</translation>
    </message>
    <message>
        <source>%1 步 · %2</source>
        <translation>%1 steps · %2</translation>
    </message>
    <message>
        <source>共 %1 内存</source>
        <translation>%1 memory</translation>
    </message>
    <message>
        <source>点击图标快速切换 · %1</source>
        <translation>Click to switch · %1</translation>
    </message>
    <message>
        <source>切换到 %1</source>
        <translation>Switch to %1</translation>
    </message>
    <message>
        <source>控制台</source>
        <translation>Console</translation>
    </message>
    <message>
        <source>停用状态栏并恢复系统原状</source>
        <translation>Turn off the panel item and restore the panel</translation>
    </message>
    <message>
        <source>真实 Token (5h)</source>
        <translation>Actual tokens (5h)</translation>
    </message>
    <message>
        <source>校准%</source>
        <translation>Sync %</translation>
    </message>
    <message>
        <source>统计范围</source>
        <translation>Range</translation>
    </message>
    <message>
        <source>系统资源占用</source>
        <translation>System load</translation>
    </message>
    <message>
        <source>正在运行的应用</source>
        <translation>Running apps</translation>
    </message>
    <message>
        <source>暂无其他运行中的桌面应用</source>
        <translation>No other desktop apps running</translation>
    </message>
    <message>
        <source>内存</source>
        <translation>Memory</translation>
    </message>
    <message>
        <source>收起</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>导入失败：找不到所选文件</source>
        <translation>Import failed: the chosen file is not there</translation>
    </message>
    <message>
        <source>导入失败：无法读取所选文件（没有读取权限或不是文件）</source>
        <translation>Import failed: the chosen file cannot be read (no permission, or not a file)</translation>
    </message>
    <message>
        <source>导入失败：不支持该图片格式，请选择 PNG、JPG、SVG 或 ICNS</source>
        <translation>Import failed: unsupported image format; choose a PNG, JPG, SVG or ICNS file</translation>
    </message>
    <message>
        <source>导入失败：图片内容已损坏，无法解码</source>
        <translation>Import failed: the image is damaged and cannot be decoded</translation>
    </message>
    <message>
        <source>导入失败：没有可保存图标的数据目录</source>
        <translation>Import failed: there is no data folder to keep the icon in</translation>
    </message>
    <message>
        <source>导入失败：无法把图标保存到 %1</source>
        <translation>Import failed: cannot save the icon in %1</translation>
    </message>
    <message>
        <source>导入失败</source>
        <translation>Import failed</translation>
    </message>
    <message>
        <source>选择自定义状态栏图标</source>
        <translation>Choose a custom panel icon</translation>
    </message>
    <message>
        <source>支持 PNG、JPG、SVG 或 ICNS 图片</source>
        <translation>PNG, JPG, SVG or ICNS images</translation>
    </message>
    <message>
        <source>无法写入 ~/.config/autostart，请检查该文件夹的权限后再开启自启</source>
        <translation>Cannot write to ~/.config/autostart; check the folder’s permissions, then turn this on again</translation>
    </message>
</context>
<context>
    <name>Tray</name>
    <message>
        <source>Halvorn 控制台</source>
        <translation>Halvorn Console</translation>
    </message>
    <message>
        <source>打开 Halvorn 控制台…</source>
        <translation>Open Halvorn Console…</translation>
    </message>
    <message>
        <source>隐藏桌面悬浮胶囊</source>
        <translation>Hide the floating capsule</translation>
    </message>
    <message>
        <source>显示桌面悬浮胶囊</source>
        <translation>Show the floating capsule</translation>
    </message>
    <message>
        <source>停用状态栏并恢复原状</source>
        <translation>Turn off and restore the panel</translation>
    </message>
    <message>
        <source>退出 Halvorn</source>
        <translation>Quit Halvorn</translation>
    </message>
    <message>
        <source>左键查看状态，右键打开快捷菜单</source>
        <translation>Left click for the status, right click for the menu</translation>
    </message>
    <message>
        <source>显示额度面板</source>
        <translation>Show the quota panel</translation>
    </message>
    <message>
        <source>打开控制台</source>
        <translation>Open the console</translation>
    </message>
</context>
</TS>
