/*
 * Tests the report command line in two ways. First, parseReportOptions is called on hand-built
 * argument lists and must return either the options or the exact error line. Second, the built
 * program runs as a child process against a transcript written into a temporary home, and its
 * JSON, CSV and table output are checked, along with the status and stderr for a bad argument.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ReportCommand.h"
#include "TemporaryDirectory.h"

namespace halvorn {
namespace {

// Takes the arguments by value so that their buffers stay alive, and unmodified, while argv holds
// pointers into them during the parse.
std::variant<ReportOptions, std::string> parsed(std::vector<std::string> arguments) {
    // The parser sees a real argv shape, so the program name goes first; the error messages below
    // begin with it.
    arguments.insert(arguments.begin(), "halvorn");
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    return parseReportOptions(argv);
}

TEST(ReportCommandTest, ParsesKindRangeAndFormatAndRefusesBadOnes) {
    // Both the separate-value and the `=value` spelling are mixed here. The since date is a leap
    // day in a leap year, so it must be accepted.
    const auto options = parsed({"--report", "monthly", "--since=2024-02-29", "--until", "2024-12-31", "--format=csv"});
    ASSERT_TRUE(std::holds_alternative<ReportOptions>(options));
    EXPECT_EQ(
        std::get<ReportOptions>(options),
        (ReportOptions{ReportKind::monthly, {LocalDate{2024, 2, 29}, LocalDate{2024, 12, 31}}, ReportFormat::csv}));
    // Options that are not given take their defaults, so only the kind is compared.
    EXPECT_EQ(std::get<ReportOptions>(parsed({"--report=conversations"})).kind, ReportKind::conversations);

    // Each refusal must come back as the error string, not as options, and must match byte for
    // byte, including the trailing newline. The leap day in a year without one is refused, as is a
    // month written with one digit.
    const struct {
        std::vector<std::string> arguments;
        std::string error;
    } refused[] = {
        {{"--report", "weekly"}, "halvorn: unknown report \"weekly\" (daily, monthly or conversations)\n"},
        {{"--report"}, "halvorn: --report needs a value\n"},
        {{"--report", "daily", "--since", "2025-02-29"},
         "halvorn: --since wants a date as YYYY-MM-DD, not \"2025-02-29\"\n"},
        {{"--report", "daily", "--until=2025-1-01"},
         "halvorn: --until wants a date as YYYY-MM-DD, not \"2025-1-01\"\n"},
        {{"--report", "daily", "--since", "2025-03-02", "--until", "2025-03-01"},
         "halvorn: --since is after --until\n"},
        {{"--report", "daily", "--format", "waybar"}, "halvorn: unknown format \"waybar\" (table, json or csv)\n"},
    };
    for (const auto& c : refused) {
        const auto result = parsed(c.arguments);
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.error;
        EXPECT_EQ(std::get<std::string>(result), c.error);
    }
}

// The real program: the rows of a small history in each format, one line and status 2 for a bad
// argument.
TEST(ReportCommandTest, ProgramPrintsTheReportInEachFormat) {
    testing::TemporaryDirectory home;
    testing::TemporaryDirectory scratch;
    // The program finds its transcripts under HOME, so the file is created in this path inside the
    // temporary home.
    std::filesystem::create_directories(home.path() / ".gemini/morvanta/brain/c1/.system_generated/logs");
    // One user input and two planner responses fall on two different days in UTC. That yields two
    // daily rows and one monthly row.
    std::ofstream(home.path() / ".gemini/morvanta/brain/c1/.system_generated/logs/transcript.jsonl")
        << R"({"type":"USER_INPUT","step_index":0,"created_at":"2026-12-10T08:00:00Z","content":"修复解析器"})"
        << "\n"
        << R"({"type":"PLANNER_RESPONSE","step_index":1,"status":"DONE","created_at":"2026-12-10T08:01:00Z","input_tokens":1000,"output_tokens":200})"
        << "\n"
        << R"({"type":"PLANNER_RESPONSE","step_index":2,"status":"DONE","created_at":"2026-12-11T09:00:00Z","input_tokens":30,"output_tokens":4})"
        << "\n";
    // HOME points at the temporary home, and TZ is pinned to UTC so day boundaries match the
    // timestamps. The empty DISPLAY and XDG_CONFIG_HOME stop the child from reaching the desktop
    // or the tester's real settings.
    const std::map<std::string, std::string> environment{
        {"HOME", home.path().string()}, {"XDG_CONFIG_HOME", ""}, {"DISPLAY", ""}, {"TZ", "UTC"}};

    const auto json =
        testing::runProgram(HALVORN_EXECUTABLE, {"--report", "daily", "--format", "json"}, environment, scratch.path());
    ASSERT_EQ(json.exitStatus, 0) << json.err;
    const auto document = nlohmann::json::parse(json.out);
    // The first day holds 1000 + 200 = 1200 tokens and the second 30 + 4 = 34, so the total is
    // 1234.
    ASSERT_EQ(document["rows"].size(), 2u);
    EXPECT_EQ(document["rows"][0]["date"], "2026-12-10");
    EXPECT_EQ(document["rows"][0]["actualTokens"], 1200);
    EXPECT_EQ(document["total"]["actualTokens"], 1234);

    const auto csv =
        testing::runProgram(HALVORN_EXECUTABLE, {"--report=monthly", "--format=csv"}, environment, scratch.path());
    EXPECT_EQ(csv.exitStatus, 0) << csv.err;
    // The monthly row sums both responses: 1000 + 30 = 1030 input and 200 + 4 = 204 output, giving
    // 1234 in all. The match starts after a CRLF, which the CSV output uses as its line ending.
    EXPECT_NE(csv.out.find("\r\n2026-12,2,1030,204,0,1234,1,1200,"), std::string::npos) << csv.out;

    const auto table = testing::runProgram(HALVORN_EXECUTABLE, {"--report", "conversations", "--since", "2026-12-11"},
                                           environment, scratch.path());
    EXPECT_EQ(table.exitStatus, 0) << table.err;
    EXPECT_NE(table.out.find("修复解析器"), std::string::npos) << table.out;
    // The title comes from the earlier user input, yet both times shown are the later response's.
    EXPECT_NE(table.out.find("2026-12-11 09:00  2026-12-11 09:00"), std::string::npos) << table.out;

    const auto bad = testing::runProgram(HALVORN_EXECUTABLE, {"--report", "daily", "--since", "yesterday"}, environment,
                                         scratch.path());
    // A bad argument exits with status 2, leaves stdout empty and writes a single line to stderr.
    EXPECT_EQ(bad.exitStatus, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err, "halvorn: --since wants a date as YYYY-MM-DD, not \"yesterday\"\n");
}

}  // namespace
}  // namespace halvorn
