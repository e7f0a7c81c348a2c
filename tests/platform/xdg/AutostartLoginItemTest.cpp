/*
 * Checks the autostart login item against real files in a temporary directory. Registering writes
 * a desktop entry whose Exec line quotes and escapes the executable path, unregistering removes
 * it, and isEnabled reads the file back. Hand-written entry texts, a FIFO and a blocked folder pin
 * down how each line or odd file kind counts. Every test builds its own directory and item, so
 * nothing is shared between them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "TemporaryDirectory.h"
#include "xdg/AutostartLoginItem.h"

namespace halvorn {
namespace {

// A missing or unreadable file gives an empty string, which the find checks below then fail on.
std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(AutostartLoginItemTest, RegistersAndUnregistersTheEntry) {
    testing::TemporaryDirectory dir;
    const auto entry = dir.path() / "autostart" / "halvorn.desktop";
    // The path holds a space, so the Exec value must come out quoted as a single argument.
    AutostartLoginItem item(entry, "/opt/My Apps/halvorn");
    EXPECT_FALSE(item.isEnabled());
    // The autostart folder does not exist yet, so registration has to create it before writing the
    // entry.
    ASSERT_TRUE(item.registerItem());
    EXPECT_TRUE(item.isEnabled());
    const std::string text = contents(entry);
    EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(text.find("Exec=\"/opt/My Apps/halvorn\"\n"), std::string::npos) << text;
    ASSERT_TRUE(item.unregisterItem());
    EXPECT_FALSE(item.isEnabled());
    EXPECT_TRUE(item.unregisterItem()) << "removing an absent entry is no failure";
}

// Expected Exec values as the desktop entry format reads them: string escapes first, then quoting.
TEST(AutostartLoginItemTest, ReservedCharactersInThePathCannotBecomeArguments) {
    testing::TemporaryDirectory dir;
    const auto entry = dir.path() / "halvorn.desktop";
    // Each expected value shows two layers of escaping. For the double quote, quoting puts a
    // backslash before it and the string layer doubles that backslash, giving \\" in the file. A
    // percent sign becomes %% so it is not read as a field code such as %u. A line break becomes
    // the two characters \n, so the entry stays on one line.
    const struct {
        const char* executable;
        const char* exec;
    } cases[] = {
        {"/usr/bin/halvorn", R"(Exec="/usr/bin/halvorn")"},
        {"/tmp/a\"b/halvorn", R"(Exec="/tmp/a\\"b/halvorn")"},
        {"/tmp/$(x) `y`/halvorn", R"(Exec="/tmp/\\$(x) \\`y\\`/halvorn")"},
        {"/tmp/back\\slash/halvorn", R"(Exec="/tmp/back\\\\slash/halvorn")"},
        {"/tmp/100%u/halvorn", R"(Exec="/tmp/100%%u/halvorn")"},
        {"/tmp/line\nbreak/halvorn", R"(Exec="/tmp/line\nbreak/halvorn")"},
    };
    // Every case reuses one entry path, so each registration overwrites the previous case's file
    // and the find sees only the current Exec line.
    for (const auto& c : cases) {
        ASSERT_TRUE(AutostartLoginItem(entry, c.executable).registerItem());
        EXPECT_NE(contents(entry).find(std::string(c.exec) + "\n"), std::string::npos) << contents(entry);
    }
}

// Only keys inside the [Desktop Entry] group decide. Spaces around the equals sign are allowed,
// and the same key in a later group is ignored.
TEST(AutostartLoginItemTest, HiddenOrSwitchedOffEntryCountsAsDisabled) {
    testing::TemporaryDirectory dir;
    const auto entry = dir.path() / "halvorn.desktop";
    AutostartLoginItem item(entry, "/usr/bin/halvorn");
    const struct {
        const char* text;
        bool enabled;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nHidden=true\n", false},
        {"[Desktop Entry]\nHidden = true\n", false},
        {"[Desktop Entry]\nHidden=false\n", true},
        {"[Desktop Entry]\nExec=x\n[Desktop Action new]\nHidden=true\n", true},
        // GNOME's start-up applications tool switches an entry off this way.
        {"[Desktop Entry]\nType=Application\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled = false\n", false},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=true\n", true},
        {"[Desktop Entry]\n[Other]\nX-GNOME-Autostart-enabled=false\n", true},
    };
    for (const auto& c : cases) {
        // The same item is asked after each rewrite, so isEnabled has to read the file anew on
        // every call.
        std::ofstream(entry) << c.text;
        EXPECT_EQ(item.isEnabled(), c.enabled) << c.text;
    }
}

TEST(AutostartLoginItemTest, AFifoInTheEntrysPlaceReadsAsOffWithoutBlocking) {
    testing::TemporaryDirectory dir;
    const auto entry = dir.path() / "halvorn.desktop";
    // A FIFO with no writer would hold a plain open forever, so this test only finishes if
    // isEnabled avoids waiting on it.
    ASSERT_EQ(::mkfifo(entry.c_str(), 0600), 0);
    EXPECT_FALSE(AutostartLoginItem(entry, "/usr/bin/halvorn").isEnabled());
}

TEST(AutostartLoginItemTest, UnwritableFolderReportsFailure) {
    testing::TemporaryDirectory dir;
    // A regular file named autostart stands where the entry's folder must be created, so creating
    // the folder fails.
    std::ofstream(dir.path() / "autostart") << "a file where the folder belongs";
    AutostartLoginItem item(dir.path() / "autostart" / "halvorn.desktop", "/usr/bin/halvorn");
    EXPECT_FALSE(item.registerItem());
    EXPECT_FALSE(item.isEnabled());
}

}  // namespace
}  // namespace halvorn
