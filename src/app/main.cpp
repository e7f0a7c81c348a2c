#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <variant>

#include "CommandLine.h"
#include "HeadlessDump.h"
#include "ReportCommand.h"
#include "StatusCommand.h"
#include "resources/ProcHostStatistics.h"
#include "text/InterfaceLanguage.h"
#include "text/TranslatableText.h"
#include "transcript/TranscriptScanner.h"
#include "xdg/JsonFileUserDefaults.h"
#include "xdg/RuntimeFiles.h"

namespace {

// A failed write (a closed or full standard output) is reported as failure, like the report's.
int printText(const char* text) {
    const bool written = std::fputs(text, stdout) >= 0;
    return written && std::fflush(stdout) == 0 ? 0 : 1;
}

int printVersion() { return printText("halvorn " HALVORN_VERSION "\n"); }

// The interactive program lives in a module beside this executable in the build tree, and in
// the library folder once installed; both are found from this executable's own path, never from
// the environment. Null, with the reason in `loadError`, when it cannot be loaded.
void* openInteractiveModule(std::string& loadError) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder = error ? std::filesystem::path() : self.parent_path();
    const char* const moduleName = "halvorn-interactive.so";
    loadError = "cannot find the program's own folder";
    for (const std::filesystem::path& candidate :
         {folder / moduleName, folder / HALVORN_INTERACTIVE_MODULE_FOLDER / moduleName}) {
        if (folder.empty()) break;
        if (void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
        loadError = ::dlerror();
    }
    return nullptr;
}

bool wantsSourceTexts() {
    using namespace halvorn;
    return chooseInterfaceLanguage(processLocaleEnvironment()) == InterfaceLanguage::source;
}

// A text of `context` in the language the locale names. The translations are read with the
// toolkit's tools, which live in the interactive module: it is loaded only when a translation is
// wanted, once, and any failure keeps the source text.
std::string translatedText(const char* context, const char* source) {
    if (wantsSourceTexts()) return source;
    using ModuleTranslate = char* (*)(const char*, const char*);
    static const ModuleTranslate translate = []() -> ModuleTranslate {
        std::string loadError;
        void* module = openInteractiveModule(loadError);
        return module ? reinterpret_cast<ModuleTranslate>(::dlsym(module, "halvornTranslate")) : nullptr;
    }();
    char* translated = translate ? translate(context, source) : nullptr;
    if (!translated) return source;
    std::string text(translated);
    std::free(translated);
    return text;
}

std::string helpText(const char* source) { return translatedText("Help", source); }
std::string reportText(const char* source) { return translatedText(halvorn::coreTextContext, source); }

const char* const usage = HALVORN_TR_NOOP(
    "Help",
    "用法：halvorn [--dump-json | --status [--format text|json|waybar] [--watch] | --report "
    "daily|monthly|conversations [--since 日期] [--until 日期] [--format table|json|csv] | --version | --help]\n");

int printHelp() {
    return printText(
        (helpText(usage) + helpText(HALVORN_TR_NOOP(
                               "Help",
                               "Morvanta 五小时额度监控：托盘、悬浮胶囊与控制台。\n"
                               "\n"
                               "  --dump-json  扫描一次，以 JSON 输出额度与系统占用后退出\n"
                               "  --status     输出当前额度与系统占用（有运行中的实例时读取其状态文件）后退出\n"
                               "    --format   text（默认）、json 或 waybar\n"
                               "    --watch    持续运行，数据变化时输出新的一行\n"
                               "  --report     输出历史用量报表后退出：daily 按日、monthly 按月、conversations 按会话\n"
                               "    --since    从该日起（YYYY-MM-DD，本地时间）\n"
                               "    --until    至该日止（含当日）\n"
                               "    --format   table（默认）、json 或 csv\n"
                               "  --version    显示版本后退出\n"
                               "  --help       显示本帮助后退出\n")))
            .c_str());
}

int runInteractive(int argc, char** argv) {
    std::string loadError;
    if (void* module = openInteractiveModule(loadError)) {
        using Entry = int (*)(int, char**);
        if (const auto run = reinterpret_cast<Entry>(::dlsym(module, "halvornRunInteractive"))) return run(argc, argv);
        loadError = ::dlerror();
    }
    std::fprintf(stderr, "halvorn: cannot load the interactive program: %s\n", loadError.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace halvorn;

    // The command-line modes run here, without Qt; only the interactive program loads it.
    const CommandLineMode mode = commandLineMode({argv, static_cast<size_t>(argc)});
    if (mode != CommandLineMode::headlessDump) {
        if (const auto option = unknownOption({argv, static_cast<size_t>(argc)})) {
            std::fprintf(stderr, "halvorn: unknown option \"%s\"\n%s", option->c_str(), helpText(usage).c_str());
            return 2;
        }
    }
    if (mode == CommandLineMode::version) return printVersion();
    if (mode == CommandLineMode::help) return printHelp();
    if (mode == CommandLineMode::headlessDump || mode == CommandLineMode::status || mode == CommandLineMode::report) {
        const JsonFileUserDefaults userDefaults(JsonFileUserDefaults::defaultFile());
        HeadlessDumpEnvironment environment;
        environment.brainDirectory = TranscriptScanner::defaultBrainDirectoryURL();
        environment.userDefaults = &userDefaults;
        environment.makeHostStatistics = [] { return makeProcHostStatistics(); };
        if (mode == CommandLineMode::headlessDump) {
            // The report is out when this returns, while its task may still be letting go of the
            // scan's state: the process ends at once, before static destructors could run under it.
            const int status = runHeadlessDump(environment);
            std::fflush(nullptr);
            std::quick_exit(status);
        }
        if (mode == CommandLineMode::report) {
            const auto options = parseReportOptions({argv, static_cast<size_t>(argc)});
            if (const auto* message = std::get_if<std::string>(&options)) {
                std::fputs(message->c_str(), stderr);
                return 2;
            }
            // Only the table is for people: the machine formats keep their keys.
            environment.translate = reportText;
            // As for the JSON report: out at once, without waiting to let go of what was read.
            const int status = runReport(std::get<ReportOptions>(options), environment);
            std::fflush(nullptr);
            std::quick_exit(status);
        }
        const auto options = parseStatusOptions({argv, static_cast<size_t>(argc)});
        if (const auto* message = std::get_if<std::string>(&options)) {
            std::fputs(message->c_str(), stderr);
            return 2;
        }
        return runStatus(std::get<StatusOptions>(options), {platform::runtimeFilesDirectory(), environment});
    }

    return runInteractive(argc, argv);
}
