/*
 * Checks how the null workspace's fileManagerBundleIdentifier chooses a handler for
 * inode/directory from mimeapps.list files and installed desktop entries. Each case builds a fresh
 * temporary tree and installs four entries in it. It writes its own list files, then points the
 * XDG folder variables and XDG_CURRENT_DESKTOP at the tree through scoped overrides. Finally it
 * compares the result with the entry's file name without ".desktop", or with nullopt. The
 * directory and overrides live for one iteration only, so no case sees another's files or
 * environment.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"
#include "x11/X11Workspace.h"

namespace halvorn {
namespace {

using testing::ScopedEnvironment;

// Puts `handlers` verbatim after the key, so a case can name one entry or a semicolon list. For
// example, defaults("a.desktop;b.desktop;") gives "[Default
// Applications]\ninode/directory=a.desktop;b.desktop;\n".
std::string defaults(const std::string& handlers) {
    return "[Default Applications]\ninode/directory=" + handlers + "\n";
}

// The default file manager as the desktop's mimeapps.list files decide it, over folders laid out
// as $XDG_CONFIG_HOME=config, $XDG_CONFIG_DIRS=etc1:etc2, $XDG_DATA_HOME=data,
// $XDG_DATA_DIRS=usr1:usr2. Installed: thunar and pcmanfm (no MimeType) in data, dolphin and
// nautilus (both claim inode/directory) in usr1.
TEST(DefaultFileManager, FollowsTheMimeAppsFilesInPrecedenceOrder) {
    // One scenario: a label for the trace, the list files keyed by path below the root, and the
    // XDG_CURRENT_DESKTOP value, where an empty string means unset. The last field is the expected
    // identifier, with nullopt meaning no file manager is found.
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;  // path below the root -> text
        const char* desktop;
        std::optional<std::string> expected;
    };
    // "ubuntu:GNOME" is colon-separated, and its GNOME part selects gnome-mimeapps.list. In the
    // last case both claimants are removed and thunar appears only under another key and another
    // group, so no handler is left at all.
    const Case cases[] = {
        {"user config wins over the system",
         {{"config/mimeapps.list", defaults("thunar.desktop")},
          {"usr1/applications/mimeapps.list", defaults("nautilus.desktop")}},
         "",
         "thunar"},
        {"handlers not installed are passed over",
         {{"config/mimeapps.list", defaults("missing.desktop;pcmanfm.desktop;")}},
         "",
         "pcmanfm"},
        {"the desktop's own file comes first in its folder",
         {{"config/gnome-mimeapps.list", defaults("nautilus.desktop")},
          {"config/mimeapps.list", defaults("thunar.desktop")}},
         "ubuntu:GNOME",
         "nautilus"},
        {"another desktop's file is ignored",
         {{"config/kde-mimeapps.list", defaults("dolphin.desktop")},
          {"config/mimeapps.list", defaults("thunar.desktop")}},
         "XFCE",
         "thunar"},
        {"config dirs in their order",
         {{"etc2/mimeapps.list", defaults("thunar.desktop")}, {"etc1/mimeapps.list", defaults("pcmanfm.desktop")}},
         "",
         "pcmanfm"},
        {"data home before data dirs",
         {{"usr1/applications/mimeapps.list", defaults("nautilus.desktop")},
          {"data/applications/mimeapps.list", defaults("thunar.desktop")}},
         "",
         "thunar"},
        {"a default anywhere beats an added association",
         {{"config/mimeapps.list", "[Added Associations]\ninode/directory=thunar.desktop\n"},
          {"usr2/applications/mimeapps.list", defaults("nautilus.desktop")}},
         "",
         "nautilus"},
        {"an added association beats the entries' own claims",
         {{"config/mimeapps.list", "[Added Associations]\ninode/directory=pcmanfm.desktop;\n"}},
         "",
         "pcmanfm"},
        {"with no list the first installed claimant", {}, "", "dolphin"},
        {"removed associations are left out",
         {{"config/mimeapps.list", "[Removed Associations]\ninode/directory=dolphin.desktop\n"}},
         "",
         "nautilus"},
        {"other keys and groups do not count",
         {{"config/mimeapps.list",
           "[Default Applications]\ninode/directory-x=thunar.desktop\n[Other]\ninode/directory=thunar.desktop\n"
           "[Removed Associations]\ninode/directory=dolphin.desktop;nautilus.desktop\n"}},
         "",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TemporaryDirectory root;
        const auto& r = root.path();
        // Writes a minimal Application entry named after the file stem, plus `extra`. Only dolphin
        // and nautilus get a MimeType line, so only they claim folders without a list naming them.
        const auto install = [](const std::filesystem::path& file, const std::string& extra) {
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file) << "[Desktop Entry]\nType=Application\nName=" << file.stem().string() << "\n" << extra;
        };
        install(r / "data/applications/thunar.desktop", "");
        install(r / "data/applications/pcmanfm.desktop", "");
        install(r / "usr1/applications/dolphin.desktop", "MimeType=inode/directory;\n");
        install(r / "usr1/applications/nautilus.desktop", "MimeType=inode/directory;\n");
        // The case's list files are written after the entries; parents such as config or etc1 are
        // created first because nothing else makes them.
        for (const auto& [path, text] : c.files) {
            std::filesystem::create_directories((r / path).parent_path());
            std::ofstream(r / path) << text;
        }
        ScopedEnvironment configHome("XDG_CONFIG_HOME", (r / "config").string());
        ScopedEnvironment configDirs("XDG_CONFIG_DIRS", (r / "etc1").string() + ":" + (r / "etc2").string());
        ScopedEnvironment dataHome("XDG_DATA_HOME", (r / "data").string());
        // A relative element sits between usr1 and usr2. The cases relying on usr2's list still
        // expect it to be read, so that element must not end the search.
        ScopedEnvironment dataDirs("XDG_DATA_DIRS", (r / "usr1").string() + ":relative:" + (r / "usr2").string());
        // An empty `desktop` maps to nullopt, which leaves the variable unset rather than set to
        // an empty string.
        ScopedEnvironment desktop("XDG_CURRENT_DESKTOP",
                                  *c.desktop ? std::optional<std::string>(c.desktop) : std::nullopt);
        EXPECT_EQ(makeNullWorkspace()->fileManagerBundleIdentifier(), c.expected);
    }
}

}  // namespace
}  // namespace halvorn
