/*
 * Tests the desktop entry parser and index against text and temporary folders. localeVariants
 * expands a locale into the suffixes that localized keys are looked up by. parseDesktopEntry keeps
 * only the [Desktop Entry] group of an Application entry. DesktopEntryIndex loads folders in
 * order, lets earlier ones shadow later ones, and matches window identities to entries. The
 * refresh test points XDG_DATA_HOME and XDG_DATA_DIRS into the temporary tree, so only its
 * applications folder is read.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"
#include "xdg/DesktopEntries.h"

namespace halvorn::xdg {
namespace {

// Parent folders are created first, so a test can place an entry in a nested folder such as kde/
// in one call.
void write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// Builds a minimal entry that parses; extra keys are appended after Name and stay inside the main
// group.
std::string entry(const std::string& name, const std::string& extra = {}) {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\n" + extra;
}

TEST(DesktopEntries, LocaleVariantsFromMostToLeastSpecific) {
    using V = std::vector<std::string>;
    // The encoding is dropped and the modifier kept, ordered as lang_COUNTRY@modifier,
    // lang_COUNTRY, lang@modifier, lang.
    EXPECT_EQ(localeVariants("de_DE.UTF-8@euro"), (V{"de_DE@euro", "de_DE", "de@euro", "de"}));
    EXPECT_EQ(localeVariants("zh_CN.UTF-8"), (V{"zh_CN", "zh"}));
    EXPECT_EQ(localeVariants("sr@latin"), (V{"sr@latin", "sr"}));
    EXPECT_EQ(localeVariants("C.UTF-8"), (V{"C"}));
    EXPECT_TRUE(localeVariants("C").empty());
    EXPECT_TRUE(localeVariants("").empty());
}

TEST(DesktopEntries, ParsesTheApplicationGroupOnly) {
    // The variants make Name[zh_CN] win over Name[zh] and over plain Name, and the Icon value is
    // trimmed of spaces. execProgram is the basename of the first argument after env and its
    // VAR=value assignment, with the quotes removed. The \s in StartupWMClass becomes a space, and
    // MimeType drops the empty item after the trailing semicolon. The later action group's Name
    // and Exec do not override the main group's.
    const auto parsed = parseDesktopEntry(
        "# comment\n[Desktop Entry]\nType=Application\nName=Files\nName[zh]=文件\nName[zh_CN]=文件管理\n"
        "Icon = org.gnome.Files \nExec=env GDK_BACKEND=x11 \"/opt/my app/bin/files\" --new-window %U\n"
        "MimeType=inode/directory;application/x-gnome-saved-search;\nStartupWMClass=Files\\sApp\n"
        "[Desktop Action new]\nName=Other\nExec=other\n",
        {"zh_CN", "zh"});
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->name, "文件管理");
    EXPECT_EQ(parsed->icon, "org.gnome.Files");
    EXPECT_EQ(parsed->execProgram, "files");
    EXPECT_EQ(parsed->startupWmClass, "Files App");
    EXPECT_EQ(parsed->mimeTypes, (std::vector<std::string>{"inode/directory", "application/x-gnome-saved-search"}));
    EXPECT_FALSE(parsed->noDisplay);

    // A Link entry, a hidden entry and text without a [Desktop Entry] group all give no result.
    EXPECT_FALSE(parseDesktopEntry("[Desktop Entry]\nType=Link\nName=Site\n", {}));
    EXPECT_FALSE(parseDesktopEntry(entry("Gone", "Hidden=true\n"), {}));
    EXPECT_FALSE(parseDesktopEntry("[Other Group]\nType=Application\nName=X\n", {}));
    // With no localized key matching the variants, the plain Name is used.
    EXPECT_EQ(parseDesktopEntry(entry("Plain"), {"de"})->name, "Plain");
}

TEST(DesktopEntries, EarlierFoldersShadowLaterOnesAndSubfoldersGiveDashedIds) {
    testing::TemporaryDirectory root;
    const auto user = root.path() / "user";
    const auto system = root.path() / "system";
    write(user / "editor.desktop", entry("Mine"));
    write(system / "editor.desktop", entry("System"));
    // A hidden entry in an earlier folder removes the id altogether, so the later folder's visible
    // copy does not come through.
    write(user / "removed.desktop", entry("Removed", "Hidden=true\n"));
    write(system / "removed.desktop", entry("Still here"));
    // An entry in a subfolder gets the subfolder name and the file stem joined by a dash:
    // kde/viewer.desktop becomes kde-viewer.
    write(system / "kde" / "viewer.desktop", entry("Viewer"));
    // A file without the .desktop suffix is not read as an entry.
    write(system / "notes.txt", "not an entry");
    // A FIFO named like an entry would block an open until some writer came.
    ASSERT_EQ(::mkfifo((system / "stuck.desktop").c_str(), 0600), 0);

    DesktopEntryIndex index;
    index.load({user, system}, {});
    ASSERT_NE(index.byId("editor"), nullptr);
    EXPECT_EQ(index.byId("editor")->name, "Mine");
    EXPECT_EQ(index.byId("editor")->path, user / "editor.desktop");
    EXPECT_EQ(index.byId("removed"), nullptr);
    EXPECT_NE(index.byId("kde-viewer"), nullptr);
    // Only editor and kde-viewer count. removed is hidden, notes.txt is no entry, and the FIFO
    // adds nothing, and loading must not hang on it.
    EXPECT_EQ(index.entries().size(), 2u);
}

TEST(DesktopEntries, MatchesWindowsByTheStrongestRuleFirst) {
    testing::TemporaryDirectory root;
    const auto dir = root.path();
    write(dir / "org.gnome.Nautilus.desktop", entry("Files", "Exec=nautilus --new-window\n"));
    write(dir / "org.kde.dolphin.desktop", entry("Dolphin", "Exec=dolphin\n"));
    write(dir / "firefox-esr.desktop",
          entry("Firefox", "Exec=/usr/lib/firefox-esr/firefox-esr %u\nStartupWMClass=Firefox-esr\n"));
    write(dir / "xterm.desktop", entry("XTerm", "Exec=xterm\n"));
    // Both tool entries share Exec=tool, and the NoDisplay one sorts first by id, so the match
    // must prefer the menu entry rather than take the first by name.
    write(dir / "a-tool.desktop", entry("Tool helper", "Exec=tool\nNoDisplay=true\n"));
    write(dir / "z-tool.desktop", entry("Tool", "Exec=tool\n"));
    write(dir / "chromium.desktop", entry("Chromium", "Exec=chromium %U\n"));
    // Its Exec names firefox-esr, but the firefox-esr case must still reach the entry whose
    // StartupWMClass matches.
    write(dir / "decoy.desktop", entry("Decoy", "Exec=firefox-esr\n"));
    DesktopEntryIndex index;
    index.load({dir}, {});

    struct Case {
        WindowIdentity window;
        const char* expected;  // nullptr when nothing should match
    };
    // The cases run from the strongest rule down. First comes a GTK application id equal to an
    // entry id, then StartupWMClass equal to the class, then an id equal to the class. Next are
    // the last dot-separated part of an id and an id compared without case, then the visible entry
    // among those sharing an Exec program. chromium-browser only begins with chromium's Exec
    // program, and that is no match.
    const Case cases[] = {
        {{"org.gnome.Nautilus", "nautilus", "Nautilus"}, "org.gnome.Nautilus"},    // GTK application id
        {{"", "Navigator", "Firefox-esr"}, "firefox-esr"},                         // StartupWMClass, not Exec
        {{"", "org.gnome.Nautilus", "org.gnome.Nautilus"}, "org.gnome.Nautilus"},  // id equals class
        {{"", "dolphin", "Dolphin"}, "org.kde.dolphin"},                           // last part of the id
        {{"", "xterm", "XTerm"}, "xterm"},                                         // id, any case
        {{"", "tool", "Tool"}, "z-tool"},                                          // menu entry first
        {{"", "chromium-browser", "Chromium-browser"}, nullptr},
        {{"", "", ""}, nullptr},
        {{"not.installed", "", ""}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.className + " / " + c.window.gtkApplicationId);
        const auto* found = index.match(c.window);
        if (c.expected == nullptr) {
            // gtest streams this message only when the check fails, and then found is not null, so
            // found->id is only read in that case.
            EXPECT_EQ(found, nullptr) << found->id;
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->id, c.expected);
        }
    }
}

TEST(DesktopEntries, RefreshNoticesNewEntries) {
    testing::TemporaryDirectory root;
    // Both XDG variables point into the temporary tree, and LC_ALL=C leaves no locale variants, so
    // the index reads only root/applications.
    testing::ScopedEnvironment dataHome("XDG_DATA_HOME", root.path().string());
    testing::ScopedEnvironment dataDirs("XDG_DATA_DIRS", (root.path() / "none").string());
    testing::ScopedEnvironment locale("LC_ALL", "C");
    std::filesystem::create_directories(root.path() / "applications");

    DesktopEntryIndex index;
    // The first refresh reports true even over an empty folder, since nothing had been loaded
    // before.
    EXPECT_TRUE(index.refresh());
    EXPECT_EQ(index.byId("late"), nullptr);
    // With nothing new since the last load, refresh returns false; once late.desktop is written it
    // returns true and the entry is found.
    EXPECT_FALSE(index.refresh());
    write(root.path() / "applications" / "late.desktop", entry("Late"));
    EXPECT_TRUE(index.refresh());
    EXPECT_NE(index.byId("late"), nullptr);
}

}  // namespace
}  // namespace halvorn::xdg
