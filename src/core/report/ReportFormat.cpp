/*
 * Renders period and conversation reports as a JSON document, as CSV with a header row, or as a
 * plain-text table aligned by display width. Anonymous helpers format dates, comma-grouped
 * integers, percents and instants. Each public formatter picks its form from ReportFormat, builds
 * rows of string cells and hands them to Table::render or csvLines. Period reports close with a
 * total row. The two name lookups map command words to the enums and return nothing for any other
 * word.
 */
#include "ReportFormat.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "text/UnicodeText.h"

namespace halvorn {

namespace {

using Json = nlohmann::json;

// The widest title a table shows; a longer one ends in "…".
constexpr size_t titleColumns = 40;

// Year, month and day are zero-padded. Monthly rows drop the day, which is how period keys tell
// months from days.
std::string dateText(const LocalDate& date, bool withDay) {
    char text[16];
    if (withDay) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    } else {
        std::snprintf(text, sizeof text, "%04d-%02d", date.year, date.month);
    }
    return text;
}

// Groups the magnitude's digits and prepends the sign afterwards, so a negative value never gets a
// comma after its minus sign.
std::string grouped(int64_t value) {
    std::string digits = std::to_string(value);
    const std::string sign = value < 0 ? "-" : "";
    if (value < 0) digits.erase(0, 1);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit whose count of digits still to come, itself included, is
        // a multiple of three. For 1234567 that is before the 2 and the 5, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return sign + text;
}

// A share of 0.1234 prints as 12.3%; a NaN or infinite share prints as 0.0%.
std::string percentText(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", std::isfinite(share) ? share * 100 : 0.0);
    return text;
}

// Gives an empty cell when the local calendar cannot place the instant.
std::string localTimeText(Instant instant) {
    const auto date = LocalCalendar::date(instant);
    if (!date) return "";
    return dateText(*date, true) + " " + LocalCalendar::formatHourMinute(instant);
}

// An instant that cannot be formatted becomes an empty string rather than an error.
std::string isoText(Instant instant) { return formatIso8601Utc(instant).value_or(""); }

// Columns of text, the numeric ones aligned right, padded by display width.
struct Table {
    std::vector<std::string> header;
    // One flag per column. Numeric columns are right-aligned; the others are left-aligned.
    std::vector<bool> numeric;
    std::vector<std::vector<std::string>> rows;
    bool totalLast = false;  // a rule above the last row

    // Widths come from the header and every row. No row may have more cells than the header, since
    // the widths and flags are indexed by the cell position.
    std::string render() const {
        std::vector<size_t> widths(header.size(), 0);
        const auto measure = [&](const std::vector<std::string>& row) {
            for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], unicode::displayWidth(row[c]));
        };
        measure(header);
        for (const auto& row : rows) measure(row);
        const auto line = [&](const std::vector<std::string>& row) {
            std::string text;
            for (size_t c = 0; c < row.size(); ++c) {
                // Each width is at least that cell's display width because all cells were measured
                // first, so the padding is never negative.
                const std::string padding(widths[c] - unicode::displayWidth(row[c]), ' ');
                if (c > 0) text += "  ";
                // The last column left-aligned gets no trailing spaces.
                text += numeric[c] ? padding + row[c] : (c + 1 == row.size() ? row[c] : row[c] + padding);
            }
            return text + "\n";
        };
        const auto rule = [&] {
            size_t total = 0;
            for (const size_t width : widths) total += width;
            // The rule spans all columns plus the two-space gaps. For widths 4, 6 and 3 it is 13 +
            // 4 = 17 dashes.
            return std::string(total + 2 * (widths.size() - 1), '-') + "\n";
        };
        std::string text = line(header) + rule();
        for (size_t r = 0; r < rows.size(); ++r) {
            // Sets the total row apart from the period rows above it.
            if (totalLast && r + 1 == rows.size()) text += rule();
            text += line(rows[r]);
        }
        return text;
    }
};

// Quotes a field only when it holds a comma, a quote, CR or LF, and doubles each inner quote: a"b
// becomes "a""b".
std::string csvField(const std::string& field) {
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (const char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string csvLines(const std::vector<std::vector<std::string>>& rows) {
    std::string text;
    for (const auto& row : rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            if (c > 0) text += ',';
            text += csvField(row[c]);
        }
        // Every record ends in CRLF, the last one included.
        text += "\r\n";
    }
    return text;
}

// The raw fraction keeps six significant digits: 0.123456789 becomes 0.123457. A non-finite share
// is written as 0.
std::string shareText(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", std::isfinite(share) ? share : 0.0);
    return text;
}

// A non-finite peak share is written as 0, so the field always holds a number.
Json periodJson(const PeriodRow& row) {
    return Json{{"steps", row.totals.steps},
                {"inputTokens", row.totals.inputTokens},
                {"outputTokens", row.totals.outputTokens},
                {"cacheReadTokens", row.totals.cacheReadTokens},
                {"actualTokens", row.totals.actualTokens()},
                {"conversations", row.conversations},
                {"peakWindowTokens", row.peakWindowTokens},
                {"peakWindowShare", std::isfinite(row.peakWindowShare) ? row.peakWindowShare : 0.0}};
}

Json rangeJson(const ReportRange& range) {
    return Json{{"since", range.since ? Json(dateText(*range.since, true)) : Json(nullptr)},
                {"until", range.until ? Json(dateText(*range.until, true)) : Json(nullptr)}};
}

// Two-space indent and non-ASCII text left as is. Invalid UTF-8 is replaced instead of making dump
// throw, and a final newline ends the output.
std::string dumped(const Json& json) { return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n"; }

}  // namespace

// Names match exactly and are case-sensitive; unknown names give nullopt for the caller to report.
std::optional<ReportKind> reportKindNamed(std::string_view name) {
    if (name == "daily") return ReportKind::daily;
    if (name == "monthly") return ReportKind::monthly;
    if (name == "conversations") return ReportKind::conversations;
    return std::nullopt;
}

std::optional<ReportFormat> reportFormatNamed(std::string_view name) {
    if (name == "table") return ReportFormat::table;
    if (name == "json") return ReportFormat::json;
    if (name == "csv") return ReportFormat::csv;
    return std::nullopt;
}

std::string formatPeriodReport(const PeriodReport& report, ReportKind kind, ReportFormat format,
                               const ReportRange& range, double budget, Translate localized) {
    // Any kind but monthly is keyed by full date here, so the conversations kind also formats as
    // daily.
    const bool daily = kind != ReportKind::monthly;
    const std::string periodKey = daily ? "date" : "month";
    if (format == ReportFormat::json) {
        Json rows = Json::array();
        for (const PeriodRow& row : report.rows) {
            Json item = periodJson(row);
            item[periodKey] = dateText(row.period, daily);
            rows.push_back(std::move(item));
        }
        Json document = rangeJson(range);
        document["kind"] = daily ? "daily" : "monthly";
        document["budget5h"] = budget;
        document["rows"] = std::move(rows);
        document["total"] = periodJson(report.total);
        return dumped(document);
    }

    // The table shows grouped numbers and a percent, while CSV keeps plain integers and the
    // fraction. The cell order must match both the CSV header below and the table header.
    const auto cells = [&](const std::string& period, const PeriodRow& row, bool forTable) {
        const auto number = [&](int64_t value) { return forTable ? grouped(value) : std::to_string(value); };
        return std::vector<std::string>{period,
                                        number(row.totals.steps),
                                        number(row.totals.inputTokens),
                                        number(row.totals.outputTokens),
                                        number(row.totals.cacheReadTokens),
                                        number(row.totals.actualTokens()),
                                        number(row.conversations),
                                        number(row.peakWindowTokens),
                                        forTable ? percentText(row.peakWindowShare) : shareText(row.peakWindowShare)};
    };
    if (format == ReportFormat::csv) {
        std::vector<std::vector<std::string>> rows{{periodKey, "steps", "inputTokens", "outputTokens",
                                                    "cacheReadTokens", "actualTokens", "conversations",
                                                    "peakWindowTokens", "peakWindowShare"}};
        for (const PeriodRow& row : report.rows) rows.push_back(cells(dateText(row.period, daily), row, false));
        // CSV labels the total row with the fixed word total; the table uses the localized label.
        rows.push_back(cells("total", report.total, false));
        return csvLines(rows);
    }
    // Headers pass through localized. The flags right-align every column but the first, and the
    // final true draws a rule above the total row.
    Table table{{localized(daily ? HALVORN_TR_NOOP("Core", "日期") : HALVORN_TR_NOOP("Core", "月份")),
                 localized(HALVORN_TR_NOOP("Core", "步数")), localized(HALVORN_TR_NOOP("Core", "新输入")),
                 localized(HALVORN_TR_NOOP("Core", "输出")), localized(HALVORN_TR_NOOP("Core", "缓存读取")),
                 localized(HALVORN_TR_NOOP("Core", "实际消耗")), localized(HALVORN_TR_NOOP("Core", "会话")),
                 localized(HALVORN_TR_NOOP("Core", "五小时峰值")), localized(HALVORN_TR_NOOP("Core", "峰值占比"))},
                {false, true, true, true, true, true, true, true, true},
                {},
                true};
    for (const PeriodRow& row : report.rows) table.rows.push_back(cells(dateText(row.period, daily), row, true));
    table.rows.push_back(cells(localized(HALVORN_TR_NOOP("Core", "合计")), report.total, true));
    return table.render();
}

// JSON and CSV carry the id and UTC ISO instants. The table leaves out the id and shows local
// times instead.
std::string formatConversationReport(const std::vector<ConversationRow>& rows, ReportFormat format,
                                     const ReportRange& range, Translate localized) {
    if (format == ReportFormat::json) {
        Json items = Json::array();
        for (const ConversationRow& row : rows) {
            items.push_back(Json{{"id", row.id},
                                 {"title", row.title},
                                 {"model", row.lastModel},
                                 {"firstActivity", isoText(row.firstActivity)},
                                 {"lastActivity", isoText(row.lastActivity)},
                                 {"steps", row.totals.steps},
                                 {"actualTokens", row.totals.actualTokens()},
                                 {"cacheReadTokens", row.totals.cacheReadTokens}});
        }
        Json document = rangeJson(range);
        document["kind"] = "conversations";
        document["rows"] = std::move(items);
        return dumped(document);
    }
    if (format == ReportFormat::csv) {
        std::vector<std::vector<std::string>> lines{
            {"id", "title", "model", "firstActivity", "lastActivity", "steps", "actualTokens", "cacheReadTokens"}};
        for (const ConversationRow& row : rows) {
            lines.push_back({row.id, row.title, row.lastModel, isoText(row.firstActivity), isoText(row.lastActivity),
                             std::to_string(row.totals.steps), std::to_string(row.totals.actualTokens()),
                             std::to_string(row.totals.cacheReadTokens)});
        }
        return csvLines(lines);
    }
    Table table{{localized(HALVORN_TR_NOOP("Core", "标题")), localized(HALVORN_TR_NOOP("Core", "模型")),
                 localized(HALVORN_TR_NOOP("Core", "首次活动")), localized(HALVORN_TR_NOOP("Core", "最近活动")),
                 localized(HALVORN_TR_NOOP("Core", "步数")), localized(HALVORN_TR_NOOP("Core", "实际消耗")),
                 localized(HALVORN_TR_NOOP("Core", "缓存读取"))},
                {false, false, false, false, true, true, true},
                {},
                false};
    for (const ConversationRow& row : rows) {
        // One line a row: a title's line breaks and tabs become spaces.
        const std::string oneLine = unicode::collapseWhitespace(row.title);
        std::string title(unicode::prefixOfWidth(oneLine, titleColumns));
        // If the title was cut, it is cut again one column shorter to leave room for the ellipsis.
        // A 50-column title becomes 39 columns plus …, which keeps it within the 40-column limit.
        if (title.size() < oneLine.size()) title = std::string(unicode::prefixOfWidth(oneLine, titleColumns - 1)) + "…";
        table.rows.push_back({title, row.lastModel, localTimeText(row.firstActivity), localTimeText(row.lastActivity),
                              grouped(row.totals.steps), grouped(row.totals.actualTokens()),
                              grouped(row.totals.cacheReadTokens)});
    }
    return table.render();
}

}  // namespace halvorn
