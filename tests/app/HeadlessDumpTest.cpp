/*
 * Runs the built program as a child process with --dump-json and checks the JSON report it prints,
 * its standard error and its exit status. The fixture gives each test its own HOME, runtime folder
 * and working folder, so files one test writes under HOME (settings, transcripts) are seen only by
 * that test's runs. A test first prepares files, through storeSettings or plain writes, then calls
 * run and parses standard output with nlohmann::json, which throws on anything but one well-formed
 * JSON text.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "AppStateStore.h"
#include "ChildProcess.h"
#include "StoreHarness.h"
#include "TemporaryDirectory.h"
#include "json/SettingsDocument.h"
#include "model/Instant.h"
#include "xdg/JsonFileUserDefaults.h"

namespace halvorn {
namespace {

using Json = nlohmann::json;

// Runs the real program with HOME and the runtime folder pointing at fresh folders, so an
// interactive start never meets another test's instance.
class HeadlessProgramTest : public ::testing::Test {
protected:
    // Each call starts a new process with the same three folders. limit bounds how long it may
    // run, and timedOut reports an overrun. A non-empty stdoutPath sends standard output to that
    // file instead of capturing it.
    testing::ProgramResult run(const std::vector<std::string>& arguments,
                               std::chrono::milliseconds limit = std::chrono::seconds(60),
                               const std::string& stdoutPath = {}) {
        // XDG_CONFIG_HOME is set empty, so the settings the program reads are the ones
        // storeSettings writes under HOME/.config, as the budget tests show. The offscreen
        // platform lets Qt start without a display.
        return testing::runProgram(HALVORN_EXECUTABLE, arguments,
                                   {{"HOME", home.path().string()},
                                    {"XDG_CONFIG_HOME", ""},
                                    {"XDG_RUNTIME_DIR", runtime.path().string()},
                                    {"QT_QPA_PLATFORM", "offscreen"}},
                                   scratch.path(), limit, stdoutPath);
    }

    // Wraps the settings document, which is itself JSON text, as one string value under
    // settingsDefaultsKey, so the file holds JSON inside a JSON string: {"<key>":"{...}"}.
    void storeSettings(const std::string& document) {
        // The ofstream below creates no folders, so the path must exist first; an existing
        // defaults.json is overwritten.
        std::filesystem::create_directories(home.path() / ".config" / "halvorn");
        std::ofstream(home.path() / ".config" / "halvorn" / "defaults.json")
            << Json{{std::string(settingsDefaultsKey), document}}.dump();
    }

    // nlohmann::json keeps object members in a sorted map, so this lists keys alphabetically
    // whatever order the text had; it checks which keys exist, not the printed order.
    static std::vector<std::string> keysInOrder(const Json& object) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : object.items()) keys.push_back(key);
        return keys;
    }

    // Made fresh for each test, so no test sees another's files.
    testing::TemporaryDirectory home;
    testing::TemporaryDirectory scratch;
    testing::TemporaryDirectory runtime;
};

TEST_F(HeadlessProgramTest, EmptyHomePrintsTheDefaultReport) {
    const auto result = run({"--dump-json"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // Guards the substr below, which throws when the output is shorter than two characters.
    ASSERT_GE(result.out.size(), 2u);
    EXPECT_EQ(result.out.substr(result.out.size() - 2), "}\n") << "one line feed after the closing brace";

    const Json report = Json::parse(result.out);
    // Exactly these two top-level members and nothing more.
    EXPECT_EQ(keysInOrder(report), (std::vector<std::string>{"quotaSnapshot", "systemMetrics"}));
    const Json& snapshot = report["quotaSnapshot"];
    EXPECT_EQ(snapshot["budget5h"], 10000000);
    EXPECT_EQ(snapshot["remainingRatio"], 1);
    EXPECT_EQ(snapshot["usedRatio"], 0);
    // On an empty home both countdowns are absent from the object, not present with a null value.
    EXPECT_FALSE(snapshot.contains("nextRecoveryInSeconds"));
    EXPECT_FALSE(snapshot.contains("fullResetInSeconds"));
    EXPECT_EQ(snapshot["buckets5h"].size(), 15u);
    EXPECT_EQ(snapshot["bucketsToday"].size(), 24u);
    EXPECT_EQ(snapshot["buckets7d"].size(), 7u);
    EXPECT_TRUE(snapshot["recentConversations"].empty());
    // The text itself has the keys sorted at every level (the parsed object would sort them anyway).
    EXPECT_LT(result.out.find("\"activeConversationCount5h\""), result.out.find("\"buckets5h\""));
    EXPECT_LT(result.out.find("\"buckets7d\""), result.out.find("\"bucketsToday\""));
    // actualTokens before endDate shows that the sorting also holds inside nested objects, not
    // only at the top.
    EXPECT_LT(result.out.find("\"actualTokens\""), result.out.find("\"endDate\""));
    const std::string generatedAt = snapshot["generatedAt"];
    // A UTC stamp to whole seconds, YYYY-MM-DDTHH:MM:SSZ, is 20 characters; a fraction or an
    // offset would change the length.
    EXPECT_EQ(generatedAt.size(), 20u);
    EXPECT_EQ(generatedAt.back(), 'Z');
    EXPECT_GT(report["systemMetrics"]["memoryTotalBytes"].get<uint64_t>(), 0u);
    EXPECT_FALSE(std::filesystem::exists(home.path() / ".config")) << "the headless run writes nothing";
}

TEST_F(HeadlessProgramTest, OnlyTheExactArgumentSelectsTheHeadlessMode) {
    // The exact argument anywhere in the list, with stray words before and after it, still gives
    // exit 0 and a report.
    const auto headless = run({"a", "--dump-json", "b"});
    EXPECT_EQ(headless.exitStatus, 0);
    EXPECT_TRUE(Json::parse(headless.out).contains("quotaSnapshot"));

    // The others are no option of the program: refused, nothing printed on standard output.
    for (const char* argument : {"--DUMP-JSON", "--dump-json=1"}) {
        // A refused option should end quickly, so a short limit also catches a run that goes on
        // instead.
        const auto refused = run({argument}, std::chrono::milliseconds(2500));
        // Status 2 for an unknown option, apart from the status 1 of a failed write tested below.
        EXPECT_EQ(refused.exitStatus, 2) << argument;
        EXPECT_EQ(refused.out, "") << argument;
        // rfind from position 0 returns 0 only when the text starts with the prefix, so this
        // checks that the message opens standard error.
        EXPECT_EQ(refused.err.rfind("halvorn: unknown option", 0), 0u) << argument << ": " << refused.err;
    }
}

TEST_F(HeadlessProgramTest, StoredSettingsApplyAsAWholeOrNotAtAll) {
    // Parsed into a Json object so single members can be removed below. ultra20x gives a 5-hour
    // budget of 200000000 against the default 10000000.
    Json document = Json::parse(encodeSettingsDocument(QuotaSettings{.preset = QuotaPreset::ultra20x}));
    storeSettings(document.dump());
    EXPECT_EQ(Json::parse(run({"--dump-json"}).out)["quotaSnapshot"]["budget5h"], 200000000);

    // With one member missing, the whole stored document is rejected: the budget falls back to the
    // default instead of keeping the ultra20x preset from the members that remain.
    document.erase("excludeFinderInBar");
    storeSettings(document.dump());
    EXPECT_EQ(Json::parse(run({"--dump-json"}).out)["quotaSnapshot"]["budget5h"], 10000000);

    // A defaults file that is not JSON at all also falls back to the default budget rather than
    // failing the run.
    std::ofstream(home.path() / ".config" / "halvorn" / "defaults.json") << "not json";
    EXPECT_EQ(Json::parse(run({"--dump-json"}).out)["quotaSnapshot"]["budget5h"], 10000000);
}

// Whatever stands in place of the defaults file, the report comes out with the default settings,
// promptly and without eating the memory, and the file is left as it was.
TEST_F(HeadlessProgramTest, HostileDefaultsFileGivesTheDefaultReport) {
    const auto folder = home.path() / ".config" / "halvorn";
    const auto file = folder / "defaults.json";
    // Each case puts a different non-regular or oversized entry at the defaults path; the loop
    // below runs the program against each in turn.
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", file); }},
        {"50 MB of brackets", [&] { std::ofstream(file) << std::string(50'000'000, '['); }},
        {"settings document of brackets",
         [&] {
             // The outer file is valid JSON; only the settings string inside it is hostile: 3 <<
             // 20 = 3145728 opening brackets.
             std::ofstream(file) << Json{{std::string(settingsDefaultsKey), std::string(3 << 20, '[')}}.dump();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing and recreating the folder gives each case an empty path, which mkfifo and
        // create_symlink need, since both fail when the name exists.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        c.make();
        // symlink_status reports the entry itself (FIFO, symlink or regular file) without
        // following it, so the check below catches the entry being replaced, not only a change to
        // its target.
        const auto before = std::filesystem::symlink_status(file).type();

        const auto result = run({"--dump-json"});
        // Checked first, so a read that blocks on the FIFO or never ends on /dev/zero shows up as
        // a timeout and not as a puzzling exit status.
        ASSERT_FALSE(result.timedOut);
        ASSERT_EQ(result.exitStatus, 0) << result.err;
        const Json snapshot = Json::parse(result.out)["quotaSnapshot"];
        EXPECT_EQ(snapshot["budget5h"], 10000000);
        EXPECT_EQ(snapshot["isCalibrated"], false);
        EXPECT_EQ(std::filesystem::symlink_status(file).type(), before) << "the headless run writes nothing";
    }
}

// A line time whose UTC instant is in year 10000 once made the whole report fail to encode.
TEST_F(HeadlessProgramTest, TranscriptTimeBeyondYear9999StillGivesTheReport) {
    // The program looks for transcripts at
    // HOME/.gemini/morvanta/brain/<conversation>/.system_generated/logs/transcript.jsonl; here the
    // conversation is named far.
    const auto logs = home.path() / ".gemini" / "morvanta" / "brain" / "far" / ".system_generated" / "logs";
    std::filesystem::create_directories(logs);
    // The offset of -23:59 puts the UTC instant almost a day after this local time, past year
    // 9999, yet the step must still be counted.
    std::ofstream(logs / "transcript.jsonl")
        << R"({"step_index":1,"input_tokens":100,"output_tokens":50,"created_at":"9999-12-31T23:59:59-23:59"})"
           "\n";

    const auto result = run({"--dump-json"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // Stamped with the file's time instead, so it counts in the window.
    EXPECT_EQ(Json::parse(result.out)["quotaSnapshot"]["totals5h"]["stepCount"], 1);
}

// Steps older than the week are kept only as sums; the report still counts them in each
// conversation's total and latest instant.
TEST_F(HeadlessProgramTest, OldStepsStillCountInTheirConversations) {
    const Instant now = Instant::now();
    // Builds one transcript line from a step index, an input token count and a created_at stamp
    // formatted in UTC.
    const auto line = [](int index, Instant at, int input) {
        return R"({"step_index":)" + std::to_string(index) + R"(,"input_tokens":)" + std::to_string(input) +
               R"(,"created_at":")" + *formatIso8601Utc(at) + "\"}\n";
    };
    // Creates the logs folder for a conversation id and returns the path of its transcript.
    const auto transcript = [&](const std::string& id) {
        const auto logs = home.path() / ".gemini" / "morvanta" / "brain" / id / ".system_generated" / "logs";
        std::filesystem::create_directories(logs);
        return logs / "transcript.jsonl";
    };
    // long holds steps 40, 30 and 20 days old plus one a minute old, written out of time order.
    // Its total is 100 + 200 + 5 + 1000 = 1305 tokens, and only the minute-old step falls inside
    // seven days.
    std::ofstream(transcript("long")) << line(1, now - 40 * 86400, 100) + line(2, now - 30 * 86400, 200) +
                                             line(3, now - 60, 5) + line(4, now - 20 * 86400, 1000);
    const auto old = transcript("old");
    // old has only steps 20 and 19 days old, 7 + 8 = 15 tokens, none of them inside the week.
    std::ofstream(old) << line(1, now - 20 * 86400, 7) + line(2, now - 19 * 86400, 8);
    // Both access and modification times are set 25 days back, earlier than the last step, so the
    // lastActiveAt check below can tell the two apart.
    const auto fileTime = static_cast<time_t>((now - 25 * 86400).unixSeconds());
    const timespec times[2] = {{fileTime, 0}, {fileTime, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, old.c_str(), times, 0), 0);

    const auto result = run({"--dump-json"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const Json report = Json::parse(result.out);
    const Json& snapshot = report["quotaSnapshot"];
    // Only long's minute-old step; every other step is more than seven days old.
    EXPECT_EQ(snapshot["totals7d"]["stepCount"], 1);
    const Json& recent = snapshot["recentConversations"];
    ASSERT_EQ(recent.size(), 2u) << result.out;
    // long, whose latest step is a minute old, is listed before old.
    EXPECT_EQ(recent[0]["id"], "long");
    EXPECT_EQ(recent[0]["totalActualTokens"], 1305);
    EXPECT_EQ(recent[1]["id"], "old");
    EXPECT_EQ(recent[1]["totalActualTokens"], 15);
    EXPECT_EQ(recent[1]["lastActiveAt"], *formatIso8601Utc(now - 19 * 86400)) << "its last step, not its file time";
}

// The braces end the harness and its store before the program starts, so the child reads only what
// the store left in the file.
TEST_F(HeadlessProgramTest, ReadsTheSettingsTheStoreWrote) {
    {
        // The interactive store, saving where the program looks under this HOME; nothing else
        // of it runs.
        testing::StoreHarness harness;
        // Replaces the harness's user defaults with a file at the exact path the child reads, so
        // setSettings below saves there.
        harness.parts.userDefaults =
            std::make_unique<JsonFileUserDefaults>(home.path() / ".config" / "halvorn" / "defaults.json");
        AppStateStore& store = harness.build();
        QuotaSettings settings = store.settings();
        settings.preset = QuotaPreset::ultra20x;
        store.settingsStore().setSettings(settings);
    }
    const auto result = run({"--dump-json"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // The ultra20x budget shows the child parsed the file the store wrote.
    EXPECT_EQ(Json::parse(result.out)["quotaSnapshot"]["budget5h"], 200000000);
}

TEST_F(HeadlessProgramTest, ConversationNameThatIsNotUtf8IsReportedWithReplacementCharacters) {
    // A lone 0xFF and a lone continuation byte: one replacement character each under any rule.
    const auto logs = home.path() / ".gemini" / "morvanta" / "brain" / "bad-\xff-\x80" / ".system_generated" / "logs";
    std::filesystem::create_directories(logs);
    // The line has no created_at, yet the checks below expect it to count in the 5-hour window.
    std::ofstream(logs / "transcript.jsonl") << R"({"step_index":1,"input_tokens":100,"output_tokens":50})"
                                                "\n";

    const auto result = run({"--dump-json"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const Json report = Json::parse(result.out);  // rejects text that is not UTF-8
    const Json& recent = report["quotaSnapshot"]["recentConversations"];
    ASSERT_EQ(recent.size(), 1u) << result.out;
    // Each invalid byte becomes U+FFFD and the ASCII around it is kept.
    EXPECT_EQ(recent[0]["id"], "bad-\uFFFD-\uFFFD");
    EXPECT_EQ(recent[0]["stepCount5h"], 1);
    EXPECT_EQ(report["quotaSnapshot"]["totals5h"]["stepCount"], 1);
}

TEST_F(HeadlessProgramTest, FailedWriteToStandardOutputIsNotSuccess) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // Every write to /dev/full fails, so the report cannot reach standard output and the run must
    // end with status 1, not 0.
    const auto result = run({"--dump-json"}, std::chrono::seconds(60), "/dev/full");
    EXPECT_EQ(result.exitStatus, 1);
}

}  // namespace
}  // namespace halvorn
