/*
 * Turns the report options on the command line into ReportOptions, or into the message to print
 * when they are wrong, and runs a report. The whole transcript history is read with
 * per-five-minute slot sums kept and merged into a UsageHistory. That history is then shaped into
 * a per-conversation report, or a daily or monthly one weighed against the saved five-hour budget,
 * formatted and written to the environment's output.
 */
#include "ReportCommand.h"

#include <charconv>
#include <limits>
#include <optional>

#include "json/SettingsDocument.h"
#include "transcript/TranscriptScanner.h"

namespace halvorn {

namespace {

// "2026-12-14": four-digit year, two-digit month and day, a day the calendar has.
std::optional<LocalDate> parseDate(std::string_view text) {
    // Shape is checked first: "2026-2-14" has nine characters and is refused before any number is
    // read.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto number = [&](size_t from, size_t length) -> std::optional<int> {
        int value = 0;
        const char* first = text.data() + from;
        const char* last = first + length;
        // The whole field must be a number. "1a" stops early and fails. "-1" parses but falls to
        // the range checks below.
        const auto [end, error] = std::from_chars(first, last, value);
        if (error != std::errc() || end != last) return std::nullopt;
        return value;
    };
    const auto year = number(0, 4);
    const auto month = number(5, 2);
    const auto day = number(8, 2);
    if (!year || !month || !day || *year < 1 || *month < 1 || *month > 12 || *day < 1) return std::nullopt;
    // 2024 is a leap year, 1900 is not, 2000 is, so "1900-02-29" is refused.
    const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
    const int monthDays[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (*day > monthDays[*month - 1]) return std::nullopt;
    return LocalDate{*year, *month, *day};
}

}  // namespace

std::variant<ReportOptions, std::string> parseReportOptions(std::span<char* const> arguments) {
    ReportOptions options;
    bool kindGiven = false;
    // Index 0 is the program name.
    for (size_t index = 1; index < arguments.size(); ++index) {
        if (!arguments[index]) continue;
        const std::string_view argument(arguments[index]);
        std::string_view name = argument;
        std::optional<std::string_view> value;
        // Only a "--name=value" argument is split. Anything else is taken whole as a name.
        if (const size_t equals = argument.find('='); argument.starts_with("--") && equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        // Arguments of other modes pass through untouched.
        if (name != "--report" && name != "--since" && name != "--until" && name != "--format") continue;
        if (!value) {
            // A null entry counts as a missing value, as the end of the arguments does.
            if (index + 1 >= arguments.size() || !arguments[index + 1]) {
                return "halvorn: " + std::string(name) + " needs a value\n";
            }
            value = arguments[++index];
        }
        if (name == "--report") {
            // A later --report is still checked for its value, which is then skipped.
            if (kindGiven) continue;  // the first decides, as it does for the modes
            const auto kind = reportKindNamed(*value);
            if (!kind) {
                return "halvorn: unknown report \"" + std::string(*value) + "\" (daily, monthly or conversations)\n";
            }
            options.kind = *kind;
            kindGiven = true;
        } else if (name == "--format") {
            const auto format = reportFormatNamed(*value);
            if (!format) return "halvorn: unknown format \"" + std::string(*value) + "\" (table, json or csv)\n";
            options.format = *format;
        } else {
            const auto date = parseDate(*value);
            if (!date)
                return "halvorn: " + std::string(name) + " wants a date as YYYY-MM-DD, not \"" + std::string(*value) +
                       "\"\n";
            (name == "--since" ? options.range.since : options.range.until) = *date;
        }
    }
    // Equal dates are allowed: a range of one day.
    if (options.range.since && options.range.until && *options.range.until < *options.range.since) {
        return std::string("halvorn: --since is after --until\n");
    }
    return options;
}

int runReport(const ReportOptions& options, const HeadlessDumpEnvironment& environment) {
    TranscriptScanner scanner(environment.brainDirectory);
    scanner.keepSlotSums(true);
    // Every step is folded as it is read, and each transcript's sums per five minutes are merged
    // into the history as its read ends: memory holds the slots of the clock that had steps, not
    // every transcript's own.
    UsageHistory history;
    // An infinite horizon puts every step before it, so all are folded as they are read.
    const bool read =
        scanner.scanEach(Instant{std::numeric_limits<double>::infinity()},
                         [&history](size_t place, ConversationRecord&& record) { history.add(place, record); });
    // A failed read or an incomplete history gives exit status 1 and no partial report.
    if (!read || !history.complete()) {
        std::fputs("halvorn: the transcripts could not all be read; no report\n", environment.err);
        return 1;
    }
    std::string text;
    if (options.kind == ReportKind::conversations) {
        text = formatConversationReport(conversationReport(history, options.range), options.format, options.range,
                                        environment.translate);
    } else {
        // Without user defaults the built-in settings give the budget.
        const QuotaSettings settings = environment.userDefaults
                                           ? settingsOrDefaults(environment.userDefaults->string(settingsDefaultsKey))
                                           : QuotaSettings{};
        const double budget = settings.effectiveBudget5h();
        text = formatPeriodReport(periodReport(history, options.kind, options.range, budget), options.kind,
                                  options.format, options.range, budget, environment.translate);
    }
    // Success needs the whole text written, a flush and no stream error. A write cut short by a
    // closed pipe gives 1.
    const bool written = std::fwrite(text.data(), 1, text.size(), environment.out) == text.size() &&
                         std::fflush(environment.out) == 0 && !std::ferror(environment.out);
    return written ? 0 : 1;
}

}  // namespace halvorn
