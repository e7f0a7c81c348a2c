#include "StatusCommand.h"

#include <signal.h>

#include <cerrno>
#include <cmath>
#include <string_view>

#include "HeadlessScan.h"
#include "json/SettingsDocument.h"
#include "json/StatusState.h"
#include "linux/StateFileEvents.h"
#include "output/StatusLine.h"
#include "posix/FileLock.h"
#include "posix/StateFile.h"
#include "quota/QuotaCalculator.h"
#include "xdg/RuntimeFiles.h"

namespace halvorn {

namespace {

std::optional<StatusFormat> formatNamed(std::string_view name) {
    if (name == "text") return StatusFormat::text;
    if (name == "json") return StatusFormat::json;
    if (name == "waybar") return StatusFormat::waybar;
    return std::nullopt;
}

bool processIsAlive(int64_t pid) {
    if (pid <= 0 || pid > INT32_MAX) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

QuotaSettings currentSettings(const StatusEnvironment& env) {
    return env.scan.userDefaults ? settingsOrDefaults(env.scan.userDefaults->string(settingsDefaultsKey))
                                 : QuotaSettings{};
}

// The running instance's figures: its lock is held, and its state file is readable, written by a
// live process and recent. Anything else means there is no instance to ask.
std::optional<StatusState> instanceState(const StatusEnvironment& env) {
    const auto& dir = env.runtimeFilesDirectory;
    if (dir.empty() || !isFileLocked(dir / platform::instanceLockFileName)) return std::nullopt;
    const auto text = StateFile(dir, platform::stateFileName).read();
    if (!text) return std::nullopt;
    auto state = decodeStatusState(*text);
    if (!state || !state->pid || !processIsAlive(*state->pid)) return std::nullopt;
    if (std::abs(env.scan.clock() - state->updatedAt) > maximumStateAgeSeconds) return std::nullopt;
    return state;
}

// The figures of one scan as the headless report makes it, with the stored settings.
StatusState scannedState(const StatusEnvironment& env, const QuotaSettings& settings) {
    const HeadlessScan scan = scanOnce(env.scan);
    const QuotaSnapshot snapshot = QuotaCalculator::computeSnapshot(scan.records, settings, scan.now);
    return makeStatusState(snapshot, scan.metrics, scan.now, std::nullopt);
}

std::string formatLine(StatusFormat format, const StatusState& state, const QuotaSettings& settings) {
    switch (format) {
        case StatusFormat::text: return StatusLine::text(state.figures, settings);
        case StatusFormat::json: {
            // An instant outside years 1...9999 cannot come from a clock or a decoded file.
            return encodeStatusState(state).value_or("{}");
        }
        case StatusFormat::waybar: return StatusLine::waybar(state.figures, settings);
    }
    return StatusLine::text(state.figures, settings);
}

bool printLine(std::FILE* out, const std::string& line) {
    return std::fwrite(line.data(), 1, line.size(), out) == line.size() && std::fputc('\n', out) != EOF &&
           std::fflush(out) == 0;
}

int watch(const StatusOptions& options, const StatusEnvironment& env) {
    auto events = StateFileEvents::open(env.runtimeFilesDirectory, platform::stateFileName, ::fileno(env.scan.out));
    if (!events) {
        std::fputs("halvorn: cannot watch the runtime folder for a running instance\n", env.scan.err);
        return 1;
    }
    std::string lastLine;
    bool followingInstance = false;
    bool shownOnce = false;
    // Prints the instance's figures when there is one; otherwise scanned figures, once at the
    // start and once each time an instance goes away. The same line is never printed twice.
    const auto show = [&]() {
        const QuotaSettings settings = currentSettings(env);
        std::optional<StatusState> state = instanceState(env);
        if (state) {
            events->followWriter(static_cast<pid_t>(*state->pid));
            followingInstance = true;
        } else if (followingInstance || !shownOnce) {
            events->followWriter(std::nullopt);
            followingInstance = false;
            state = scannedState(env, settings);
        }
        shownOnce = true;
        if (!state) return true;
        std::string line = formatLine(options.format, *state, settings);
        if (line == lastLine) return true;
        lastLine = std::move(line);
        return printLine(env.scan.out, lastLine);
    };
    if (!show()) return 0;
    for (;;) {
        switch (events->wait()) {
            case StateFileEvents::Event::fileChanged:
            case StateFileEvents::Event::writerEnded:
                // A reader that went away ends the watch as Ctrl+C does.
                if (!show()) return 0;
                break;
            case StateFileEvents::Event::stopRequested:
            case StateFileEvents::Event::outputClosed: return 0;
        }
    }
}

}  // namespace

std::variant<StatusOptions, std::string> parseStatusOptions(std::span<char* const> arguments) {
    StatusOptions options;
    for (size_t index = 1; index < arguments.size(); ++index) {
        if (!arguments[index]) continue;
        const std::string_view argument(arguments[index]);
        if (argument == "--watch") {
            options.watch = true;
            continue;
        }
        std::optional<std::string_view> name;
        if (argument == "--format") {
            if (index + 1 >= arguments.size() || !arguments[index + 1]) {
                return std::string("halvorn: --format needs one of text, json, waybar\n");
            }
            name = arguments[++index];
        } else if (argument.starts_with("--format=")) {
            name = argument.substr(9);
        }
        if (!name) continue;
        const auto format = formatNamed(*name);
        if (!format) return "halvorn: unknown format \"" + std::string(*name) + "\" (text, json or waybar)\n";
        options.format = *format;
    }
    return options;
}

int runStatus(const StatusOptions& options, const StatusEnvironment& environment) {
    // A closed output shows as a failed write, not as death by SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    if (options.watch) return watch(options, environment);
    const QuotaSettings settings = currentSettings(environment);
    std::optional<StatusState> state = instanceState(environment);
    if (!state) state = scannedState(environment, settings);
    return printLine(environment.scan.out, formatLine(options.format, *state, settings)) ? 0 : 1;
}

}  // namespace halvorn
