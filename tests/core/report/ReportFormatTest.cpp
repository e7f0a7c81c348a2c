/*
 * Checks the text the report formatter produces from fixed rows, for period and conversation
 * reports in each of its three formats. Tables are translated through a callback and aligned by
 * display width, JSON has sorted keys and UTC instants, and CSV is quoted per RFC 4180. The
 * helpers build two days of rows and two conversations, one with a CJK title and one with quotes,
 * a comma and a newline. They also build a translator that wraps each source text in angle
 * brackets, so translated spots can be found. Table tests pin the zone to UTC so local times are
 * predictable.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "ScopedTimeZone.h"
#include "report/ReportFormat.h"
#include "text/UnicodeText.h"

namespace halvorn {
namespace {

// Splits on each separator, and the last piece runs to the end of the text. A trailing separator
// adds no empty line and empty text gives no lines, so front() is the header and back() the last
// row.
std::vector<std::string> linesOf(const std::string& text, const std::string& end = "\n") {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        const size_t to = text.find(end, from);
        lines.push_back(text.substr(from, to - from));
        from = to == std::string::npos ? text.size() : to + end.size();
    }
    return lines;
}

PeriodReport twoDays() {
    PeriodReport report;
    // Actual tokens are input plus output, 1234567 + 89 = 1234656, without the 5 cache reads; the
    // share equals 1234656 / 1e7, the same number the tests pass to the formatter.
    report.rows.push_back(PeriodRow{{2026, 12, 1}, {3, 1234567, 89, 5}, 2, 1234656, 0.1234656});
    report.rows.push_back(PeriodRow{{2026, 12, 3}, {1, 10, 1, 0}, 1, 11, 0.0000011});
    // The total adds the steps of both rows, 3 + 1 = 4, which the JSON test reads back as total
    // steps.
    report.total = PeriodRow{{2026, 12, 1}, {4, 1234577, 90, 5}, 2, 1234656, 0.1234656};
    return report;
}

std::vector<ConversationRow> conversations() {
    const Instant t = *parseIso8601("2026-12-01T08:30:00Z");
    // Row a's actual tokens are 100 + 20 = 120 and it ends one hour after 08:30Z. Row b starts 60
    // s earlier, at 08:29Z, and its title needs CSV quoting.
    return {ConversationRow{"a", "修复解析器中的内存泄漏", "Gemini 3 Pro", t, t + 3600.0, {2, 100, 20, 7}},
            ConversationRow{"b", "say \"hi\", then\nleave", "Auto", t - 60.0, t, {1, 1, 1, 0}}};
}

// Marks every text the formatter hands to the translator, so the tests can see which ones were
// translated.
std::string tagged(const char* source) { return std::string("<") + source + ">"; }

// The table's headers and total are for the reader's language; the machine formats never change.
TEST(ReportFormatTest, OnlyTheTablesTextsAreTranslated) {
    testing::ScopedTimeZone tz("UTC");
    const auto daily = linesOf(formatPeriodReport(twoDays(), ReportKind::daily, ReportFormat::table, {}, 1e7, tagged));
    // Eight bytes: one for each bracket and three for each of the two CJK characters in UTF-8.
    EXPECT_EQ(daily.front().substr(0, 8), "<日期>");
    EXPECT_NE(daily.front().find("<峰值占比>"), std::string::npos);
    EXPECT_EQ(daily.back().substr(0, 8), "<合计>");
    // Translation must not break alignment: widths are compared in display columns, not bytes.
    for (const std::string& line : daily) EXPECT_EQ(unicode::displayWidth(line), unicode::displayWidth(daily[0]));
    EXPECT_EQ(linesOf(formatPeriodReport(twoDays(), ReportKind::monthly, ReportFormat::table, {}, 1e7, tagged))
                  .front()
                  .substr(0, 8),
              "<月份>");
    const auto titles = linesOf(formatConversationReport(conversations(), ReportFormat::table, {}, tagged)).front();
    EXPECT_EQ(titles.substr(0, 8), "<标题>");
    EXPECT_NE(titles.find("<缓存读取>"), std::string::npos);
    // JSON and CSV come out byte for byte the same whether or not a translator is given.
    for (const ReportFormat machine : {ReportFormat::json, ReportFormat::csv}) {
        EXPECT_EQ(formatPeriodReport(twoDays(), ReportKind::daily, machine, {}, 1e7, tagged),
                  formatPeriodReport(twoDays(), ReportKind::daily, machine, {}, 1e7));
        EXPECT_EQ(formatConversationReport(conversations(), machine, {}, tagged),
                  formatConversationReport(conversations(), machine, {}));
    }
}

TEST(ReportFormatTest, TableAlignsColumnsByDisplayWidthAndGroupsNumbers) {
    testing::ScopedTimeZone tz("UTC");
    for (const std::string& text : {formatPeriodReport(twoDays(), ReportKind::daily, ReportFormat::table, {}, 1e7),
                                    formatConversationReport(conversations(), ReportFormat::table, {})}) {
        SCOPED_TRACE(text);
        const auto lines = linesOf(text);
        ASSERT_GE(lines.size(), 3u);
        // The last column is a number, aligned right: every line, rules too, is as wide as the header.
        for (const auto& line : lines) EXPECT_EQ(unicode::displayWidth(line), unicode::displayWidth(lines[0]));
    }
    const std::string daily = formatPeriodReport(twoDays(), ReportKind::daily, ReportFormat::table, {}, 1e7);
    // Numbers are grouped by thousands, and the share 0.1234656 shows as a percent with one
    // decimal.
    EXPECT_NE(daily.find("1,234,567"), std::string::npos);
    EXPECT_NE(daily.find("12.3%"), std::string::npos);
    // Untranslated, the total row begins with the six UTF-8 bytes of its two-character label.
    EXPECT_EQ(linesOf(daily).back().substr(0, 6), "合计");
    // The CJK title takes two columns a character: the model column starts at the same column.
    const auto lines = linesOf(formatConversationReport(conversations(), ReportFormat::table, {}));
    // Measures the text before a word in display columns, so wide characters count double.
    const auto columnOf = [](const std::string& line, const std::string& word) {
        return unicode::displayWidth(line.substr(0, line.find(word)));
    };
    EXPECT_EQ(columnOf(lines[2], "Gemini"), columnOf(lines[3], "Auto"));
    // With the zone set to UTC, the local start time equals the UTC instant.
    EXPECT_NE(lines[2].find("2026-12-01 08:30"), std::string::npos) << "local times";
}

TEST(ReportFormatTest, JsonIsOneDocumentWithSortedKeysAndUtcInstants) {
    // The range has a start and no end, so until comes out as null.
    const auto daily = nlohmann::json::parse(
        formatPeriodReport(twoDays(), ReportKind::daily, ReportFormat::json, {LocalDate{2026, 12, 1}, {}}, 1e7));
    EXPECT_EQ(daily["kind"], "daily");
    EXPECT_EQ(daily["since"], "2026-12-01");
    EXPECT_TRUE(daily["until"].is_null());
    ASSERT_EQ(daily["rows"].size(), 2u);
    EXPECT_EQ(daily["rows"][0]["date"], "2026-12-01");
    EXPECT_EQ(daily["rows"][0]["actualTokens"], 1234656);
    EXPECT_EQ(daily["total"]["steps"], 4);
    std::vector<std::string> keys;
    for (const auto& [key, value] : daily["rows"][0].items()) keys.push_back(key);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    const auto monthly =
        nlohmann::json::parse(formatPeriodReport(twoDays(), ReportKind::monthly, ReportFormat::json, {}, 1e7));
    EXPECT_EQ(monthly["rows"][0]["month"], "2026-12");

    const auto rows = nlohmann::json::parse(formatConversationReport(conversations(), ReportFormat::json, {}));
    EXPECT_EQ(rows["rows"][0]["title"], "修复解析器中的内存泄漏");
    EXPECT_EQ(rows["rows"][0]["lastActivity"], "2026-12-01T09:30:00Z");
    EXPECT_EQ(rows["rows"][0]["actualTokens"], 120);
}

TEST(ReportFormatTest, CsvFollowsRfc4180) {
    const std::string daily = formatPeriodReport(twoDays(), ReportKind::daily, ReportFormat::csv, {}, 1e7);
    const auto lines = linesOf(daily, "\r\n");
    // Header, two day rows and the total. Splitting only on CRLF keeps a newline inside a quoted
    // field from starting a line.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0],
              "date,steps,inputTokens,outputTokens,cacheReadTokens,actualTokens,conversations,peakWindowTokens,"
              "peakWindowShare");
    // The share 0.1234656 is written with six significant digits as 0.123466.
    EXPECT_EQ(lines[1], "2026-12-01,3,1234567,89,5,1234656,2,1234656,0.123466");
    EXPECT_EQ(lines[3].substr(0, 6), "total,");
    const std::string rows = formatConversationReport(conversations(), ReportFormat::csv, {});
    // The title holds quotes, a comma and a newline, so it is quoted with its inner quotes doubled
    // and the newline kept inside the field. Its first activity is 08:30Z less 60 s.
    EXPECT_NE(rows.find("\r\nb,\"say \"\"hi\"\", then\nleave\",Auto,2026-12-01T08:29:00Z,"), std::string::npos) << rows;
}

}  // namespace
}  // namespace halvorn
