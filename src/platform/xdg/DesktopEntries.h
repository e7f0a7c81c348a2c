#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Desktop entries (the .desktop files that describe installed applications) and the default
// application of a MIME type, read the way the freedesktop.org conventions lay them out.
namespace halvorn::xdg {

struct DesktopEntry {
    std::string id;  // the desktop file id without ".desktop", e.g. "org.gnome.Nautilus"
    std::filesystem::path path;
    std::string name;  // Name, localized for the user's messages locale when the file has it
    std::string icon;  // a theme icon name or an absolute file path
    std::string startupWmClass;
    std::string execProgram;  // file name of the program that Exec starts
    std::vector<std::string> mimeTypes;
    bool noDisplay = false;
};

// What identifies one X window's application.
struct WindowIdentity {
    std::string gtkApplicationId;  // _GTK_APPLICATION_ID, a desktop file id when set
    std::string instance;          // WM_CLASS instance part
    std::string className;         // WM_CLASS class part
};

// Locale names to try for a localized key, best first: "de_DE.UTF-8@euro" gives de_DE@euro,
// de_DE, de@euro, de. "C" and "POSIX" give none.
std::vector<std::string> localeVariants(std::string_view locale);

// The locale used for messages: LC_ALL, else LC_MESSAGES, else LANG.
std::string messagesLocale();

// $XDG_CONFIG_DIRS (default /etc/xdg) and $XDG_DATA_DIRS (default /usr/local/share:/usr/share),
// relative entries ignored; the lowercased names of $XDG_CURRENT_DESKTOP.
std::vector<std::filesystem::path> configDirs();
std::vector<std::filesystem::path> dataDirs();
std::vector<std::string> currentDesktops();

// The application folders in precedence order: $XDG_DATA_HOME/applications, then each data dir's.
std::vector<std::filesystem::path> applicationDirs();

// Parses one desktop file's text. Nothing when it is not an application entry, or is Hidden.
std::optional<DesktopEntry> parseDesktopEntry(std::string_view text, const std::vector<std::string>& locales);

// The installed application entries. A file id found in an earlier folder shadows later ones,
// including when the earlier file is Hidden (that is how a user removes a system entry).
class DesktopEntryIndex {
public:
    // Reads the entries below the given folders, in precedence order.
    void load(const std::vector<std::filesystem::path>& folders, const std::vector<std::string>& locales);

    // Reads applicationDirs() for messagesLocale() again when the folder list, the locale, or a
    // folder's modification time changed since the last load; true when it re-read.
    bool refresh();

    const DesktopEntry* byId(std::string_view id) const;

    // The entry of a window's application: the GTK application id, then StartupWMClass, then a
    // file id equal to the window class (also the last part of a reverse-domain id), then the
    // program name. Menu-visible entries win over NoDisplay ones at each step.
    const DesktopEntry* match(const WindowIdentity& window) const;

    const std::vector<DesktopEntry>& entries() const { return entries_; }

private:
    std::vector<DesktopEntry> entries_;  // menu-visible first, then precedence order
    std::string signature_;
    bool loaded_ = false;
};

// Where mimeapps.list files are looked up, in precedence order (desktop-specific file first in
// each folder): $XDG_CONFIG_HOME, $XDG_CONFIG_DIRS, $XDG_DATA_HOME/applications,
// $XDG_DATA_DIRS/applications.
std::vector<std::filesystem::path> mimeAppsFiles();

// The desktop file id (without ".desktop") of the default application for a MIME type: the first
// installed entry named under [Default Applications] in the files in order; else the first
// installed application associated with the type ([Added Associations], then the entries' own
// MimeType), leaving out [Removed Associations]. Nothing when no installed application fits.
std::optional<std::string> defaultApplicationFor(std::string_view mimeType,
                                                 const std::vector<std::filesystem::path>& files,
                                                 const DesktopEntryIndex& installed);

}  // namespace halvorn::xdg
