/*
 * Tests the program's command line in two layers. Pure checks call commandLineMode and
 * unknownOption on argv vectors built from string lists. End-to-end checks run the built
 * executable through testing::runProgram, with an empty temporary HOME, cleared display variables
 * and a scratch working directory. The pure cases pin the precedence: --dump-json beats
 * everything, then the first of --version, --help, --status and --report, and only exact spellings
 * count. The process runs check exit statuses (0 done, 1 failure, 2 refused option), exact stdout
 * and stderr, which language the help uses, and that printing leaves HOME empty.
 */
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "CommandLine.h"
#include "TemporaryDirectory.h"

namespace halvorn {
namespace {

// Puts a program name in front so the list is shaped like a real argv. The vector is taken by
// value, so data() yields writable char pointers into strings that live until commandLineMode
// returns.
CommandLineMode modeOf(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "halvorn");
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    return commandLineMode(argv);
}

// Precedence is shown by the rows. {"x","--help","--version"} is help because --help comes first,
// and {"--version","--help"} is version. {"--version","--dump-json"} is headlessDump even though
// --version comes first. Near-misses such as "--VERSION", "-h", "--help=1" and "--version " with a
// trailing space select nothing and leave interactive.
TEST(CommandLineTest, DumpWinsThenTheFirstOfVersionHelpAndStatus) {
    using enum CommandLineMode;
    const struct {
        std::vector<std::string> arguments;
        CommandLineMode mode;
    } cases[] = {
        {{}, interactive},
        {{"--verbose", "file"}, interactive},
        {{"--version"}, version},
        {{"--help"}, help},
        {{"x", "--help", "--version"}, help},
        {{"--version", "--help"}, version},
        {{"--version", "--dump-json"}, headlessDump},
        {{"--help", "a", "--dump-json"}, headlessDump},
        {{"--VERSION", "-h", "-v", "--help=1", "--version "}, interactive},
        {{"--format", "json", "--status"}, status},
        {{"--status", "--version"}, status},
        {{"--status", "--dump-json"}, headlessDump},
        {{"--Status", "--status=1"}, interactive},
        {{"--report", "daily", "--status"}, report},
        {{"--report=monthly"}, report},
        {{"--report", "daily", "--dump-json"}, headlessDump},
    };
    // Each failure prints its arguments in brackets, for example "[--version ]", so empty
    // arguments and trailing spaces stay visible in the message.
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& argument : c.arguments) shown += "[" + argument + "]";
        EXPECT_EQ(modeOf(c.arguments), c.mode) << shown;
    }
}

// The argv holds only argv[0], so its text must never be read as an option, even when it spells
// "--version".
TEST(CommandLineTest, TheProgramNameIsNoArgument) {
    std::string name = "--version";
    char* argv[] = {name.data()};
    EXPECT_EQ(commandLineMode(argv), CommandLineMode::interactive);
}

// The real program prints and exits without a display or a settings folder.
TEST(CommandLineTest, ProgramPrintsVersionAndHelp) {
    // HOME points to a fresh directory, and XDG_CONFIG_HOME, DISPLAY and QT_QPA_PLATFORM are
    // emptied. Any settings write would therefore land under home, which is checked after the
    // loop, and no display is reachable.
    testing::TemporaryDirectory home;
    testing::TemporaryDirectory scratch;
    const std::map<std::string, std::string> environment{
        {"HOME", home.path().string()}, {"XDG_CONFIG_HOME", ""}, {"DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
    const struct {
        std::vector<std::string> arguments;
        std::string out;
    } cases[] = {
        {{"--version"}, "halvorn " HALVORN_VERSION "\n"},
        {{"ignored", "--version", "--help"}, "halvorn " HALVORN_VERSION "\n"},
        {{"--help"},
         "用法：halvorn [--dump-json | --status [--format text|json|waybar] [--watch] | --report "
         "daily|monthly|conversations [--since 日期] [--until 日期] [--format table|json|csv] | --version | --help]\n"},
    };
    // Only a prefix of stdout is compared, so help may carry more lines after the usage line. The
    // second case shows that a leading plain word and a later --help leave the version output
    // unchanged.
    for (const auto& c : cases) {
        const auto result = testing::runProgram(HALVORN_EXECUTABLE, c.arguments, environment, scratch.path());
        EXPECT_EQ(result.exitStatus, 0) << c.arguments[0] << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out.substr(0, c.out.size()), c.out);
    }
    // This is checked once after every run, so no run in the loop may have created a settings
    // folder or file.
    EXPECT_TRUE(std::filesystem::is_empty(home.path())) << "printing writes nothing";

    // Every write to /dev/full fails. The run given that path must exit with 1, so a version line
    // that could not be written must not report success.
    if (std::filesystem::exists("/dev/full")) {
        const auto full = testing::runProgram(HALVORN_EXECUTABLE, {"--version"}, environment, scratch.path(),
                                              std::chrono::seconds(60), "/dev/full");
        EXPECT_EQ(full.exitStatus, 1) << "a failed write is no success";
    }
}

// The help follows the locale as the interface does; an unknown option's usage and the history
// report's table too (its machine formats never change).
TEST(CommandLineTest, HelpFollowsTheLocale) {
    testing::TemporaryDirectory home;
    testing::TemporaryDirectory scratch;
    // english holds the usage line plus the start of the next line, while chinese is only a
    // prefix. Both work because the output is compared with starts_with.
    const std::string english =
        "Usage: halvorn [--dump-json | --status [--format text|json|waybar] [--watch] | --report "
        "daily|monthly|conversations [--since DATE] [--until DATE] [--format table|json|csv] | --version | --help]\n"
        "Morvanta five-hour quota monitor";
    const std::string chinese = "用法：halvorn [--dump-json | --status ";
    const struct {
        const char* lcAll;
        const char* lang;
        const char* language;
        const std::string& help;
    } cases[] = {
        {"", "en_US.UTF-8", "", english},
        {"de_DE.UTF-8", "zh_CN.UTF-8", "", english},
        {"", "zh_CN.UTF-8", "", chinese},
        {"", "C", "en", chinese},
        {"", "", "", chinese},
        {"", "zh_CN.UTF-8", "en_GB", english},
    };
    for (const auto& c : cases) {
        // LC_MESSAGES is emptied in every case so that a value inherited from the test's own
        // environment cannot decide the language instead of LC_ALL and LANG.
        const std::map<std::string, std::string> environment{{"HOME", home.path().string()},
                                                             {"XDG_CONFIG_HOME", ""},
                                                             {"DISPLAY", ""},
                                                             {"QT_QPA_PLATFORM", ""},
                                                             {"LC_ALL", c.lcAll},
                                                             {"LC_MESSAGES", ""},
                                                             {"LANG", c.lang},
                                                             {"LANGUAGE", c.language}};
        const std::string shown = std::string("LC_ALL=") + c.lcAll + " LANG=" + c.lang + " LANGUAGE=" + c.language;
        const auto help = testing::runProgram(HALVORN_EXECUTABLE, {"--help"}, environment, scratch.path());
        EXPECT_EQ(help.exitStatus, 0) << shown << help.err;
        EXPECT_EQ(help.err, "") << shown;
        EXPECT_TRUE(help.out.starts_with(c.help)) << shown << "\n" << help.out;
        // A refused option gives exit 2. stderr starts with a fixed English line naming the
        // option, followed by the usage line in the chosen language, which is the expected help
        // cut at its first newline.
        const auto refused = testing::runProgram(HALVORN_EXECUTABLE, {"--bogus"}, environment, scratch.path());
        EXPECT_EQ(refused.exitStatus, 2) << shown;
        const std::string usage = c.help.substr(0, c.help.find('\n'));
        EXPECT_TRUE(refused.err.starts_with("halvorn: unknown option \"--bogus\"\n" + usage)) << shown << refused.err;
        const bool inEnglish = &c.help == &english;
        const auto daily = testing::runProgram(HALVORN_EXECUTABLE, {"--report", "daily"}, environment, scratch.path());
        EXPECT_EQ(daily.exitStatus, 0) << shown << daily.err;
        EXPECT_TRUE(daily.out.starts_with(inEnglish ? "Date" : "日期")) << shown << "\n" << daily.out;
        const auto csv = testing::runProgram(HALVORN_EXECUTABLE, {"--report", "conversations", "--format", "csv"},
                                             environment, scratch.path());
        EXPECT_TRUE(csv.out.starts_with("id,title,model,")) << shown << "\n" << csv.out;
    }
    EXPECT_TRUE(std::filesystem::is_empty(home.path())) << "printing writes nothing";
}

// Builds argv the same way as modeOf. unknownOption returns the first offending word, or nullopt
// when every word is accepted.
std::optional<std::string> unknownOf(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "halvorn");
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    return unknownOption(argv);
}

// Ours, with the value "--format" takes, and the toolkit's, which a session restore or a user may
// pass, are known; words that are no options stay ignored.
TEST(CommandLineTest, UnknownOptionIsTheFirstOptionNeitherOursNorTheToolkits) {
    // "--format" and "--report" take the next word as their value even when it starts with dashes,
    // so "--bogus" after them is not reported. Toolkit options and their values ("-session
    // 1234-abcd", "-platform offscreen", "--style=Fusion", "-reverse", "-qmljsdebugger=...") pass,
    // while "-x" is reported first. A lone "-" and plain words are ignored.
    const struct {
        std::vector<std::string> arguments;
        std::optional<std::string> unknown;
    } cases[] = {
        {{}, std::nullopt},
        {{"--bogus"}, "--bogus"},
        {{"file", "-", "--version"}, std::nullopt},
        {{"--status", "--format", "json", "--watch", "--format=text"}, std::nullopt},
        {{"--format", "--bogus", "--status"}, std::nullopt},  // a value, which the status mode refuses
        {{"--help=1"}, "--help=1"},
        {{"-h"}, "-h"},
        {{"--VERSION"}, "--VERSION"},
        {{"-session", "1234-abcd", "-platform", "offscreen", "--style=Fusion", "-reverse"}, std::nullopt},
        {{"--platform", "xcb", "-qmljsdebugger=port:1234", "-x", "-y"}, "-x"},
        {{"--status", "--bogus", "--dump-json"}, "--bogus"},
        {{"--report", "daily", "--since", "2026-01-01", "--until=2026-02-01", "--format", "csv"}, std::nullopt},
        {{"--report", "--bogus"}, std::nullopt},  // a value, which the report mode refuses
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& argument : c.arguments) shown += "[" + argument + "]";
        EXPECT_EQ(unknownOf(c.arguments), c.unknown) << shown;
    }
}

// An unknown option is refused before anything runs; "--dump-json" still wins over it.
TEST(CommandLineTest, ProgramRefusesAnUnknownOptionUnlessItDumps) {
    // The same isolated environment as the printing test. No language variable is set here, and
    // the expected usage line is the Chinese one.
    testing::TemporaryDirectory home;
    testing::TemporaryDirectory scratch;
    const std::map<std::string, std::string> environment{
        {"HOME", home.path().string()}, {"XDG_CONFIG_HOME", ""}, {"DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
    // stderr must equal exactly the refusal line followed by this full usage line, and stdout must
    // stay empty.
    const std::string usage =
        "用法：halvorn [--dump-json | --status [--format text|json|waybar] [--watch] | --report "
        "daily|monthly|conversations [--since 日期] [--until 日期] [--format table|json|csv] | --version | --help]\n";
    // The refused option is the last word in each list. In {"--version","-v"}, "-v" is refused
    // even though --version alone would print and exit 0.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--bogus"}, {"--status", "--bogus"}, {"--version", "-v"}}) {
        const auto result = testing::runProgram(HALVORN_EXECUTABLE, arguments, environment, scratch.path());
        EXPECT_EQ(result.exitStatus, 2) << arguments.back();
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "halvorn: unknown option \"" + arguments.back() + "\"\n" + usage);
    }
    // With --dump-json present, the unknown option is not refused: the run exits 0 and stdout
    // starts a JSON object.
    const auto dump = testing::runProgram(HALVORN_EXECUTABLE, {"--bogus", "--dump-json"}, environment, scratch.path());
    EXPECT_EQ(dump.exitStatus, 0) << dump.err;
    EXPECT_TRUE(dump.out.starts_with("{")) << dump.out;
}

// Over SSH or on a text console the program says what works instead of aborting in the toolkit:
// no display at all, an X display that does not answer, a Wayland socket left by a compositor
// that is gone.
TEST(CommandLineTest, ProgramWithoutAGraphicalSessionSaysSoAndExits) {
    // runtime becomes XDG_RUNTIME_DIR, where the stale Wayland socket is placed.
    testing::TemporaryDirectory home;
    testing::TemporaryDirectory runtime;
    testing::TemporaryDirectory scratch;
    {
        // A socket file nobody listens on any more.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = (runtime.path() / "wayland-0").string();
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    // The first run has no DISPLAY; the second has ":97", a display this test expects nothing to
    // answer. WAYLAND_DISPLAY is empty in both runs, leaving only the stale socket in the runtime
    // directory.
    for (const std::string display : {"", ":97"}) {
        const std::map<std::string, std::string> environment{
            {"HOME", home.path().string()}, {"XDG_CONFIG_HOME", ""}, {"XDG_RUNTIME_DIR", runtime.path().string()},
            {"DISPLAY", display},           {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
        // No arguments selects the interactive mode. The program must exit 1 with this exact
        // message on stderr and nothing on stdout.
        const auto result = testing::runProgram(HALVORN_EXECUTABLE, {}, environment, scratch.path());
        EXPECT_EQ(result.exitStatus, 1) << "DISPLAY=" << display << ": " << result.err;
        EXPECT_EQ(result.err,
                  "halvorn: no graphical session found (no X display or Wayland compositor answers); "
                  "`halvorn --status` and `halvorn --dump-json` work without one\n");
        EXPECT_EQ(result.out, "");
    }
}

}  // namespace
}  // namespace halvorn
