#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <variant>

#include <QApplication>

#include "AppDelegate.h"
#include "AppStateStore.h"
#include "CommandLine.h"
#include "HeadlessDump.h"
#include "InstanceClaim.h"
#include "PlatformFactory.h"
#include "StatusCommand.h"
#include "StatusStatePublisher.h"
#include "TerminationSignals.h"
#include "posix/RuntimeFiles.h"
#include "posix/StateFile.h"
#include "resources/ProcHostStatistics.h"
#include "transcript/TranscriptScanner.h"

namespace {

// Wayland lets no client place its own windows, keep one on top or see other applications, so
// the program asks for X11 (XWayland) whenever an X display is offered and nothing else was asked.
void preferX11Session() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
}

// A failed write (a closed or full standard output) is reported as failure, like the report's.
int printText(const char* text) {
    const bool written = std::fputs(text, stdout) >= 0;
    return written && std::fflush(stdout) == 0 ? 0 : 1;
}

int printVersion() { return printText("halvorn " HALVORN_VERSION "\n"); }

int printHelp() {
    return printText(
        "用法：halvorn [--dump-json | --status [--format text|json|waybar] [--watch] | --version | --help]\n"
        "Morvanta 五小时额度监控：托盘、悬浮胶囊与控制台。\n"
        "\n"
        "  --dump-json  扫描一次，以 JSON 输出额度与系统占用后退出\n"
        "  --status     输出当前额度与系统占用（有运行中的实例时读取其状态文件）后退出\n"
        "    --format   text（默认）、json 或 waybar\n"
        "    --watch    持续运行，数据变化时输出新的一行\n"
        "  --version    显示版本后退出\n"
        "  --help       显示本帮助后退出\n");
}

}  // namespace

int main(int argc, char** argv) {
    using namespace halvorn;

    // Decided before any Qt object exists: the headless run, the version and the help create none.
    const CommandLineMode mode = commandLineMode({argv, static_cast<size_t>(argc)});
    if (mode == CommandLineMode::version) return printVersion();
    if (mode == CommandLineMode::help) return printHelp();
    if (mode == CommandLineMode::headlessDump || mode == CommandLineMode::status) {
        const auto userDefaults = platform::makeUserDefaults();
        HeadlessDumpEnvironment environment;
        environment.brainDirectory = TranscriptScanner::defaultBrainDirectoryURL();
        environment.userDefaults = userDefaults.get();
        environment.makeHostStatistics = [] { return makeProcHostStatistics(); };
        if (mode == CommandLineMode::headlessDump) return runHeadlessDump(environment);
        const auto options = parseStatusOptions({argv, static_cast<size_t>(argc)});
        if (const auto* message = std::get_if<std::string>(&options)) {
            std::fputs(message->c_str(), stderr);
            return 2;
        }
        return runStatus(std::get<StatusOptions>(options), {platform::runtimeFilesDirectory(), environment});
    }

    preferX11Session();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Halvorn"));
    QApplication::setQuitOnLastWindowClosed(false);

    // Claimed before any slow start-up work, so a launch meanwhile finds this instance.
    const std::filesystem::path runtimeFiles = platform::runtimeFilesDirectory();
    InstanceClaim instance(runtimeFiles);
    switch (instance.claim()) {
        case InstanceClaim::Outcome::primary: break;
        case InstanceClaim::Outcome::handedOff: return 0;
        case InstanceClaim::Outcome::failed:
            std::fputs("halvorn: another instance is running but did not answer\n", stderr);
            return 1;
    }

    AppDelegate delegate;
    const TerminationSignals quitOnSignal;
    instance.onReopen = [&delegate] { delegate.applicationShouldHandleReopen(); };
    delegate.applicationDidFinishLaunching();
    // Only the instance that holds the claim publishes its figures for `halvorn --status`.
    const StateFile stateFile(runtimeFiles, platform::stateFileName);
    const StatusStatePublisher publisher(
        AppStateStore::shared(), [&stateFile](std::string_view bytes) { return stateFile.write(bytes); }, Instant::now,
        ::getpid());
    const int status = QApplication::exec();
    // A file left behind would be taken for a running instance's until its pid is reused or it
    // ages; a crash leaves it, and readers check both.
    if (!runtimeFiles.empty()) stateFile.remove();
    // Quitting never waits for a scan under way: the scanner's worker is let go, and the process
    // ends here, before static destructors could run under that worker's feet. Everything that
    // must reach the disk was written on the way out of the event loop.
    std::fflush(nullptr);
    std::quick_exit(status);
}
