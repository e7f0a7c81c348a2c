#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "CommandLine.h"
#include "TemporaryDirectory.h"

namespace halvorn {
namespace {

CommandLineMode modeOf(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "halvorn");
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    return commandLineMode(argv);
}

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
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& argument : c.arguments) shown += "[" + argument + "]";
        EXPECT_EQ(modeOf(c.arguments), c.mode) << shown;
    }
}

TEST(CommandLineTest, TheProgramNameIsNoArgument) {
    std::string name = "--version";
    char* argv[] = {name.data()};
    EXPECT_EQ(commandLineMode(argv), CommandLineMode::interactive);
}

// The real program prints and exits without a display or a settings folder.
TEST(CommandLineTest, ProgramPrintsVersionAndHelp) {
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
         "用法：halvorn [--dump-json | --status [--format text|json|waybar] [--watch] | --version | --help]\n"},
    };
    for (const auto& c : cases) {
        const auto result = testing::runProgram(HALVORN_EXECUTABLE, c.arguments, environment, scratch.path());
        EXPECT_EQ(result.exitStatus, 0) << c.arguments[0] << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out.substr(0, c.out.size()), c.out);
    }
    EXPECT_TRUE(std::filesystem::is_empty(home.path())) << "printing writes nothing";

    if (std::filesystem::exists("/dev/full")) {
        const auto full = testing::runProgram(HALVORN_EXECUTABLE, {"--version"}, environment, scratch.path(),
                                              std::chrono::seconds(60), "/dev/full");
        EXPECT_EQ(full.exitStatus, 1) << "a failed write is no success";
    }
}

}  // namespace
}  // namespace halvorn
