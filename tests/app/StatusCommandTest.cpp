/*
 * Tests the status mode on the command line: how `--status`, `--format` and `--watch` are parsed,
 * and how the built program behaves when it runs as a child with its own HOME, config and runtime
 * folders. The fixture seeds one transcript, so a scan always reports 75% remaining. Helpers
 * either let the program scan, or pose as a running instance by holding the instance lock and
 * writing the state file. Each test tells the source from the output: 75 and a null pid mean a
 * scan, while the published percent and a pid mean the state file was read. The watch tests poll
 * the output file of a long-running child, line by line.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <thread>

#include <nlohmann/json.hpp>

#include "ChildProcess.h"
#include "StatusCommand.h"
#include "TemporaryDirectory.h"
#include "json/SettingsDocument.h"
#include "json/StatusState.h"
#include "posix/FileDescriptor.h"
#include "posix/StateFile.h"

namespace halvorn {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// Puts a program name in front as argv[0], because the parser reads a whole command line. The char
// pointers point into this by-value vector, so they are valid only during this call.
std::variant<StatusOptions, std::string> parse(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "halvorn");
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    return parseStatusOptions(argv);
}

// The cases show that the options may come in any order and that a later `--format` overrides an
// earlier one. Format names must be lower case. A missing or empty value is refused, and an
// unrelated word such as "other" is ignored.
TEST(StatusOptionsTest, FormatAndWatchAnywhere) {
    using enum StatusFormat;
    const struct {
        std::vector<std::string> arguments;
        std::optional<StatusOptions> options;  // nothing: refused
    } cases[] = {
        {{"--status"}, StatusOptions{text, false}},
        {{"--status", "--format", "json"}, StatusOptions{json, false}},
        {{"--format=waybar", "--status", "--watch"}, StatusOptions{waybar, true}},
        {{"--watch", "--status", "--format", "text", "other"}, StatusOptions{text, true}},
        {{"--status", "--format", "json", "--format", "waybar"}, StatusOptions{waybar, false}},
        {{"--status", "--format", "JSON"}, std::nullopt},
        {{"--status", "--format", "yaml"}, std::nullopt},
        {{"--status", "--format="}, std::nullopt},
        {{"--status", "--format"}, std::nullopt},
    };
    for (const auto& c : cases) {
        std::string shown;
        // Brackets make a failing case readable even when an argument is empty, as in
        // [--status][--format=].
        for (const auto& argument : c.arguments) shown += "[" + argument + "]";
        const auto parsed = parse(c.arguments);
        if (c.options) {
            ASSERT_TRUE(std::holds_alternative<StatusOptions>(parsed)) << shown;
            EXPECT_EQ(std::get<StatusOptions>(parsed), *c.options) << shown;
        } else {
            EXPECT_TRUE(std::holds_alternative<std::string>(parsed)) << shown;
        }
    }
}

// Checks the condition, then sleeps 20 ms between checks until it holds. It returns false once the
// deadline has passed, so a caller's ASSERT fails instead of the test hanging.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Reads the file afresh on each call. A missing or empty file gives no lines, so the watch tests
// can poll before the child has written anything.
std::vector<std::string> linesOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The real program with its own HOME (one conversation that used a quarter of the default
// budget) and its own private runtime folder.
class StatusProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::chmod(runtime.path().c_str(), 0700);
        // The step's 2,000,000 input tokens plus 500,000 output tokens make the 2.5M that the
        // tests read as actualTokens5h, and so the 75% that every scan reports.
        const auto logs = home.path() / ".gemini/morvanta/brain/c1/.system_generated/logs";
        std::filesystem::create_directories(logs);
        // No time of its own: the step is stamped with the file's, now.
        std::ofstream(logs / "transcript.jsonl") << R"({"step_index":1,"input_tokens":2000000,"output_tokens":500000})"
                                                    "\n";
    }

    // HOME and the runtime folder point at the temporary folders. An empty XDG_CONFIG_HOME leaves
    // configuration under HOME/.config, which is where storeSettings writes. The offscreen
    // platform, the empty display variables and an unreachable session bus keep the child away
    // from any real desktop.
    std::map<std::string, std::string> environment() const {
        return {{"HOME", home.path().string()},
                {"XDG_CONFIG_HOME", ""},
                {"XDG_RUNTIME_DIR", runtime.path().string()},
                {"QT_QPA_PLATFORM", "offscreen"},
                {"DISPLAY", ""},
                {"WAYLAND_DISPLAY", ""},
                {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}};
    }

    testing::ProgramResult status(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "--status");
        return testing::runProgram(HALVORN_EXECUTABLE, arguments, environment(), scratch.path());
    }

    // EXPECT rather than ASSERT lets the parse still run. After a failed run the output is empty,
    // so the parse throws and the test fails.
    Json statusJson() {
        const auto result = status({"--format", "json"});
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        return Json::parse(result.out);
    }

    void storeSettings(const QuotaSettings& settings) {
        std::filesystem::create_directories(home.path() / ".config/halvorn");
        std::ofstream(home.path() / ".config/halvorn/defaults.json")
            << Json{{std::string(settingsDefaultsKey), encodeSettingsDocument(settings)}}.dump();
    }

    std::filesystem::path folder() const { return runtime.path() / "halvorn"; }

    // Stands in for a running instance: holds the lock and writes the state file as this process.
    void holdInstance() {
        std::filesystem::create_directories(folder());
        ::chmod(folder().c_str(), 0700);
        // O_CLOEXEC keeps the lock descriptor out of the programs the test starts. If a child
        // inherited it, lock.reset() would no longer release the flock while that child runs.
        lock = FileDescriptor(::open((folder() / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        // LOCK_NB makes the helper fail at once, rather than block, if something else already
        // holds the lock.
        ASSERT_EQ(::flock(lock.get(), LOCK_EX | LOCK_NB), 0);
    }
    // By default the state is fresh and written by this live process, which is exactly what a
    // status run accepts as a running instance.
    void publish(double remainingRatio, Instant at = Instant::now(), int64_t pid = ::getpid()) {
        StatusState state;
        state.figures.remainingRatio = remainingRatio;
        state.figures.usedRatio = 1 - remainingRatio;
        state.figures.budget5h = 10000000;
        state.figures.actualTokens5h = 1234567;
        state.figures.secondsUntilLimit = 4800;
        // A CPU ratio of 0.07 and memory of 3 of 4 bytes are what the text output shows as "C 7% M
        // 75%".
        state.figures.cpuUsageRatio = 0.07;
        state.figures.memoryUsedBytes = 3;
        state.figures.memoryTotalBytes = 4;
        state.updatedAt = at;
        state.pid = pid;
        // An ASSERT inside a void helper returns only from the helper; the calling test carries
        // on.
        ASSERT_TRUE(StateFile(folder(), "state.json").write(*encodeStatusState(state) + "\n"));
    }

    testing::TemporaryDirectory home;
    testing::TemporaryDirectory runtime;
    testing::TemporaryDirectory scratch;
    FileDescriptor lock;
};

TEST_F(StatusProgramTest, WithoutAnInstanceScansOnceInEachFormat) {
    const auto text = status({});
    ASSERT_EQ(text.exitStatus, 0) << text.err;
    EXPECT_TRUE(text.out.starts_with("75% C ")) << text.out;
    // The text form is exactly one line, and it ends with a percent.
    EXPECT_TRUE(text.out.ends_with("%\n") && std::count(text.out.begin(), text.out.end(), '\n') == 1) << text.out;

    const Json state = statusJson();
    EXPECT_EQ(state["version"], 1);
    EXPECT_EQ(state["remainingPercent"], 75);
    EXPECT_EQ(state["actualTokens5h"], 2500000);
    EXPECT_TRUE(state["pid"].is_null()) << "scanned on the spot";
    // 2.5M in the last five minutes burn 500K a minute: the other 7.5M last 15 minutes.
    EXPECT_NEAR(state["secondsUntilLimit"].get<double>(), 900, 1) << state.dump();

    const auto waybar = status({"--format", "waybar"});
    ASSERT_EQ(waybar.exitStatus, 0) << waybar.err;
    const Json module = Json::parse(waybar.out);
    EXPECT_EQ(module["class"], "ample");
    EXPECT_EQ(module["percentage"], 75);
    EXPECT_TRUE(module["text"].get<std::string>().starts_with("75% ")) << waybar.out;

    QuotaSettings settings;
    settings.quotaBarFormat = QuotaBarFormat::both;
    settings.showResourcesInBar = false;
    storeSettings(settings);
    // With the "both" bar format and resources off, the line holds the percent and the token
    // count, with 2,500,000 written as 2.50M.
    EXPECT_EQ(status({}).out, "75%\u00B72.50M\n") << "the bar's settings choose the parts";
    EXPECT_FALSE(std::filesystem::exists(folder() / "state.json")) << "a status run publishes nothing";
    EXPECT_FALSE(std::filesystem::exists(folder() / "instance.lock")) << "and claims no instance";
}

// An unknown or missing format value ends with status 2, prints nothing on standard output and
// names the bad value on standard error. `--dump-json` takes precedence over even an invalid
// `--format` and succeeds.
TEST_F(StatusProgramTest, FormatErrorsAndTheHeadlessReportWinning) {
    const auto unknown = status({"--format", "xml"});
    EXPECT_EQ(unknown.exitStatus, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_NE(unknown.err.find("xml"), std::string::npos);
    EXPECT_EQ(status({"--format"}).exitStatus, 2);

    const auto report = status({"--format", "xml", "--dump-json"});
    ASSERT_EQ(report.exitStatus, 0) << report.err;
    EXPECT_TRUE(Json::parse(report.out).contains("quotaSnapshot"));
}

TEST_F(StatusProgramTest, ReadsARunningInstancesFileOnlyWhileItIsLiveAndFresh) {
    holdInstance();
    publish(0.42);
    EXPECT_TRUE(status({}).out.starts_with("42% C 7% M 75%")) << "its figures, not a scan";
    const Json state = statusJson();
    EXPECT_EQ(state["pid"], ::getpid());
    EXPECT_EQ(state["secondsUntilLimit"], 4800);
    // 42% remaining puts the waybar module in the "moderate" class, where the scanned 75% gave
    // "ample".
    EXPECT_EQ(Json::parse(status({"--format", "waybar"}).out)["class"], "moderate");

    // The child exits at once and is reaped, so its pid names a process that has ended.
    pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a file two minutes old", [&] { publish(0.42, Instant::now() - 120); }},
        {"a writer that has ended", [&] { publish(0.42, Instant::now(), gone); }},
        {"a lock nobody holds",
         [&] {
             publish(0.42);
             lock.reset();
         }},
    };
    for (const auto& c : cases) {
        // The cases run in order on shared state. Each publish overwrites the file, and only the
        // last case lets the lock go.
        c.make();
        EXPECT_EQ(statusJson()["remainingPercent"], 75) << c.what << ": scanned instead";
    }
}

// What the command line prints is for scripts and panels: the same under any locale, in the
// program's own words, whatever language the interface would take.
TEST_F(StatusProgramTest, OutputsAreTheSameUnderEveryLocale) {
    holdInstance();
    publish(0.12);
    const auto run = [this](const std::vector<std::string>& arguments, const char* locale) {
        auto variables = environment();
        variables["LC_ALL"] = "";
        variables["LANG"] = locale;
        // The English run also sets LANGUAGE. The C run leaves it empty, so the two differ in
        // every locale variable.
        variables["LANGUAGE"] = std::string(locale) == "C" ? "" : "en";
        const auto result = testing::runProgram(HALVORN_EXECUTABLE, arguments, variables, scratch.path());
        EXPECT_EQ(result.exitStatus, 0) << locale << ": " << result.err;
        return result.out;
    };
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--status"}, {"--status", "--format", "json"}, {"--status", "--format", "waybar"}}) {
        EXPECT_EQ(run(arguments, "en_US.UTF-8"), run(arguments, "C")) << arguments.back();
    }
    // The waybar text keeps the program's own wording for 12% even under an English locale.
    EXPECT_NE(run({"--status", "--format", "waybar"}, "en_US.UTF-8").find("剩余 12%"), std::string::npos);

    // The report scans and samples the machine, so its texts are what is compared.
    const auto texts = [&run](const char* locale) {
        const Json snapshot = Json::parse(run({"--dump-json"}, locale))["quotaSnapshot"];
        std::vector<std::string> found;
        for (const Json& bucket : snapshot["buckets7d"]) found.push_back(bucket["label"]);
        for (const Json& conversation : snapshot["recentConversations"]) found.push_back(conversation["title"]);
        return found;
    };
    const std::vector<std::string> english = texts("en_US.UTF-8");
    EXPECT_EQ(english, texts("C"));
    // The first seven texts are the day labels of the week, and the eighth is the title of the
    // seeded conversation. english[6] is therefore the label of the last day.
    ASSERT_EQ(english.size(), 8u) << "seven days and one conversation";
    EXPECT_EQ(english[6], "今");
    EXPECT_TRUE(english[7].starts_with("会话 ")) << english[7];
}

TEST_F(StatusProgramTest, ReadsTheRealProgramsFileAndScansOnceItHasQuit) {
    testing::ChildProcess instance({HALVORN_EXECUTABLE}, environment(),
                                   testing::ChildOutput::log(scratch.path() / "instance.log"));
    // The limit is longer here because the real instance must start up and finish its first scan
    // before it publishes.
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(folder() / "state.json"); }, 60s))
        << "the instance publishes its figures";
    struct stat info {};
    ASSERT_EQ(::stat((folder() / "state.json").c_str(), &info), 0);
    // The instance writes its state file readable and writable by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const Json state = statusJson();
    EXPECT_EQ(state["pid"], instance.pid());
    EXPECT_EQ(state["remainingPercent"], 75);
    EXPECT_EQ(state["actualTokens5h"], 2500000);

    ::kill(instance.pid(), SIGTERM);
    ASSERT_TRUE(instance.waitForExit(30s));
    EXPECT_EQ(instance.exitStatus(), 0);
    EXPECT_FALSE(std::filesystem::exists(folder() / "state.json")) << "removed on the way out";
    EXPECT_TRUE(statusJson()["pid"].is_null());
}

TEST_F(StatusProgramTest, WatchPrintsAfterEachChangeAndFollowsTheInstanceAway) {
    holdInstance();
    publish(0.42);
    const auto out = scratch.path() / "watch.out";
    testing::ChildProcess watcher({HALVORN_EXECUTABLE, "--status", "--watch", "--format", "json"}, environment(),
                                  testing::ChildOutput{out, scratch.path() / "watch.err"});
    const auto percents = [&] {
        std::vector<int64_t> seen;
        // In JSON format, every line the watcher prints is one complete object.
        for (const auto& line : linesOf(out)) seen.push_back(Json::parse(line)["remainingPercent"].get<int64_t>());
        return seen;
    };
    // The first line appears without any change, carrying the figures published before the watcher
    // started.
    ASSERT_TRUE(eventually([&] { return percents().size() == 1; })) << "the current figures first";

    publish(0.30);
    ASSERT_TRUE(eventually([&] { return percents().size() == 2; })) << "a line after a change";
    // The instance stops: its file goes and its lock is let go. The scanned figures follow.
    std::filesystem::remove(folder() / "state.json");
    lock.reset();
    ASSERT_TRUE(eventually([&] { return percents().size() == 3; }));
    // And starts again.
    holdInstance();
    publish(0.10);
    ASSERT_TRUE(eventually([&] { return percents().size() == 4; }));
    EXPECT_EQ(percents(), (std::vector<int64_t>{42, 30, 75, 10}));

    ::kill(watcher.pid(), SIGTERM);
    ASSERT_TRUE(watcher.waitForExit(30s));
    EXPECT_EQ(watcher.exitStatus(), 0);
}

// The path is single-quoted for the shell. Because the pipeline runs without pipefail, sh reports
// the status of head, so timedOut is what shows that the watch ended by itself.
TEST_F(StatusProgramTest, WatchWithoutAnInstanceWaitsAndEndsWithItsReader) {
    // The reader takes one line and goes; the watch notices its output closing and ends, though
    // nothing changes meanwhile.
    const auto result =
        testing::runProgram("/bin/sh", {"-c", std::string("'") + HALVORN_EXECUTABLE + "' --status --watch | head -n 1"},
                            environment(), scratch.path(), 60s);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(result.out.starts_with("75% ")) << result.out;
}

}  // namespace
}  // namespace halvorn
