/*
 * Reads XDG desktop entries and mimeapps lists. Folder lists and the messages locale come from the
 * environment, and parseDesktopEntry turns one file's text into a DesktopEntry. DesktopEntryIndex
 * gathers the entries of all application folders, and refresh reloads them only when a signature
 * of folders and locale changes. The index maps a window's identity to an entry through an ordered
 * ladder of rules; together with the mimeapps files, it also picks the default application for a
 * MIME type.
 */
#include "DesktopEntries.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <system_error>

#include "XdgDirectories.h"
#include "posix/FileIo.h"

namespace halvorn::xdg {

namespace {

// Desktop and list files are small; anything larger is not one and is skipped unread.
constexpr std::uintmax_t kMaxFileSize = 1 << 20;

std::string_view trim(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::string lowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && lowercase(a) == lowercase(b);
}

std::vector<std::string> split(std::string_view text, char separator) {
    // Each part is trimmed and empty parts are dropped. For example, "a; ;b;" splits into "a" and
    // "b", and a string made only of separators gives nothing.
    std::vector<std::string> parts;
    while (!text.empty()) {
        const auto end = text.find(separator);
        const auto part = trim(text.substr(0, end));
        if (!part.empty()) parts.emplace_back(part);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return parts;
}

// The escapes that string values may carry.
std::string unescape(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        // For example, "Open\sFile" becomes "Open File". An unknown escape such as \x keeps both
        // characters. A backslash at the very end is copied unchanged.
        switch (value[++i]) {
            case 's': out += ' '; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '\\': out += '\\'; break;
            default:
                out += '\\';
                out += value[i];
                break;
        }
    }
    return out;
}

// Calls `visit(group, key, value)` for every key line of an INI-like file; comments, blank lines
// and malformed lines are skipped.
template <typename Visit>
void forEachKey(std::string_view text, Visit&& visit) {
    // group stays empty until a well-formed header appears, and a header without its closing
    // bracket empties it again. Key lines under an empty group never reach visit.
    std::string group;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const auto line = trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            group = line.back() == ']' ? std::string(line.substr(1, line.size() - 2)) : std::string();
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string_view::npos || group.empty()) continue;
        // Key and value are trimmed around the first '=' but not unescaped, so "Name = My=App"
        // visits "Name" and "My=App".
        visit(std::string_view(group), trim(line.substr(0, equals)), trim(line.substr(equals + 1)));
    }
}

std::optional<std::string> readSmallFile(const std::filesystem::path& path) {
    std::string text;
    if (readRegularFile(path, kMaxFileSize, text).outcome != BoundedReadOutcome::read) return std::nullopt;
    return text;
}

// The file name of the program an Exec line starts, past an "env VAR=value" prefix.
std::string programOf(std::string_view exec) {
    // Words split on unquoted spaces and tabs. A double quote toggles quoting and is dropped, and
    // inside quotes a backslash takes the next character literally. For example, env LANG=C
    // "/opt/My App/bin/tool" %U gives env, LANG=C, /opt/My App/bin/tool and %U; env and the
    // assignment are passed over, and the result is "tool".
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    for (size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '\\' && quoted && i + 1 < exec.size()) {
            word += exec[++i];
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    size_t first = 0;
    if (first < words.size() && words[first] == "env") {
        ++first;
        while (first < words.size() && words[first].find('=') != std::string::npos) ++first;
    }
    if (first >= words.size()) return {};
    return std::filesystem::path(words[first]).filename().string();
}

std::vector<std::filesystem::path> pathList(const char* variable, std::string_view fallback) {
    const char* value = std::getenv(variable);
    const std::string_view text = value != nullptr && *value != '\0' ? std::string_view(value) : fallback;
    std::vector<std::filesystem::path> dirs;
    for (const auto& part : split(text, ':')) {
        if (part.front() == '/') dirs.emplace_back(part);
    }
    return dirs;
}

std::string modificationStamp(const std::filesystem::path& path) {
    struct stat info {};
    // A path that cannot be stat'ed gives "-", so a folder that appears or vanishes still changes
    // the signature. Otherwise the stamp is seconds and nanoseconds joined by a dot.
    if (::stat(path.c_str(), &info) != 0) return "-";
    return std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
}

// Every folder below the application folders with its modification time: adding, removing or
// renaming a desktop file changes one of them.
std::string folderSignature(const std::vector<std::filesystem::path>& folders, const std::string& locale) {
    // The locale leads the signature, so a change of locale forces a reload with new localized
    // names even when no folder changed.
    std::string signature = locale;
    for (const auto& folder : folders) {
        signature += '\n' + folder.string() + '=' + modificationStamp(folder);
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            if (it->is_directory(error)) signature += '\n' + it->path().string() + '=' + modificationStamp(it->path());
        }
    }
    return signature;
}

}  // namespace

std::vector<std::string> localeVariants(std::string_view locale) {
    if (locale.empty() || locale == "C" || locale == "POSIX") return {};
    std::string_view modifier;
    // Worked example: "sr_RS.UTF-8@latin" splits off the modifier "@latin", drops ".UTF-8", then
    // splits "sr" from "_RS". This gives sr_RS@latin, sr_RS, sr@latin and sr, most specific first.
    // Country and modifier keep their leading '_' and '@', so joining them needs no separator.
    if (const auto at = locale.find('@'); at != std::string_view::npos) {
        modifier = locale.substr(at);
        locale = locale.substr(0, at);
    }
    if (const auto dot = locale.find('.'); dot != std::string_view::npos) locale = locale.substr(0, dot);
    std::string_view language = locale;
    std::string_view country;
    if (const auto underscore = locale.find('_'); underscore != std::string_view::npos) {
        language = locale.substr(0, underscore);
        country = locale.substr(underscore);
    }
    std::vector<std::string> variants;
    const auto add = [&](std::string value) {
        if (std::find(variants.begin(), variants.end(), value) == variants.end()) variants.push_back(std::move(value));
    };
    if (!country.empty() && !modifier.empty())
        add(std::string(language) + std::string(country) + std::string(modifier));
    if (!country.empty()) add(std::string(language) + std::string(country));
    if (!modifier.empty()) add(std::string(language) + std::string(modifier));
    if (!language.empty()) add(std::string(language));
    return variants;
}

std::string messagesLocale() {
    // The first non-empty of LC_ALL, LC_MESSAGES and LANG wins, which is the precedence POSIX
    // gives them for messages. With none set, the result is empty.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

std::vector<std::filesystem::path> configDirs() { return pathList("XDG_CONFIG_DIRS", "/etc/xdg"); }

std::vector<std::filesystem::path> dataDirs() { return pathList("XDG_DATA_DIRS", "/usr/local/share:/usr/share"); }

std::vector<std::string> currentDesktops() {
    const char* value = std::getenv("XDG_CURRENT_DESKTOP");
    std::vector<std::string> desktops;
    if (value == nullptr) return desktops;
    // Names are lowercased, so GNOME becomes gnome and mimeAppsFiles looks for
    // gnome-mimeapps.list. An unset or empty variable gives no names.
    for (const auto& name : split(value, ':')) desktops.push_back(lowercase(name));
    return desktops;
}

std::vector<std::filesystem::path> applicationDirs() {
    // The user's folder comes first, then each data folder in order. Since load lets the first
    // folder holding an id win, a user entry shadows a system entry with the same id.
    std::vector<std::filesystem::path> dirs{dataHome() / "applications"};
    for (const auto& dir : dataDirs()) dirs.push_back(dir / "applications");
    return dirs;
}

std::optional<DesktopEntry> parseDesktopEntry(std::string_view text, const std::vector<std::string>& locales) {
    DesktopEntry entry;
    std::map<std::string, std::string, std::less<>> localizedNames;
    std::string type;
    std::string exec;
    bool hidden = false;
    // Only the [Desktop Entry] group counts, and a key repeated there overwrites its earlier
    // value. Type, MimeType, NoDisplay and Hidden are taken raw, the rest unescaped, and only the
    // exact value "true" sets a flag.
    forEachKey(text, [&](std::string_view group, std::string_view key, std::string_view value) {
        if (group != "Desktop Entry") return;
        if (key == "Type")
            type = value;
        else if (key == "Name")
            entry.name = unescape(value);
        else if (key.starts_with("Name[") && key.ends_with("]"))
            localizedNames[std::string(key.substr(5, key.size() - 6))] = unescape(value);
        else if (key == "Icon")
            entry.icon = unescape(value);
        else if (key == "StartupWMClass")
            entry.startupWmClass = unescape(value);
        else if (key == "Exec")
            exec = unescape(value);
        else if (key == "MimeType")
            entry.mimeTypes = split(value, ';');
        else if (key == "NoDisplay")
            entry.noDisplay = value == "true";
        else if (key == "Hidden")
            hidden = value == "true";
    });
    // Only non-hidden entries of type Application are returned. NoDisplay entries are kept,
    // flagged, so the index can sort them last.
    if (type != "Application" || hidden) return std::nullopt;
    // The key "Name[sr@latin]" was stored under "sr@latin" by cutting five characters before and
    // one after. The first variant, most specific first, whose name is non-empty replaces Name; if
    // none matches, Name stays.
    for (const auto& locale : locales) {
        if (const auto it = localizedNames.find(locale); it != localizedNames.end() && !it->second.empty()) {
            entry.name = it->second;
            break;
        }
    }
    entry.execProgram = programOf(exec);
    return entry;
}

void DesktopEntryIndex::load(const std::vector<std::filesystem::path>& folders,
                             const std::vector<std::string>& locales) {
    entries_.clear();
    // seen spans all folders, so an id met in a higher folder is skipped in lower ones. An id is
    // marked seen before its file is read, so an unreadable or non-application file still shadows
    // later files with that id.
    std::set<std::string, std::less<>> seen;
    for (const auto& folder : folders) {
        std::vector<std::pair<std::string, std::filesystem::path>> files;
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            const auto& path = it->path();
            if (path.extension() != ".desktop" || !it->is_regular_file(error)) continue;
            // The file id names subfolders with dashes: applications/kde/foo.desktop is kde-foo.
            std::string id = path.lexically_relative(folder).replace_extension().string();
            std::replace(id.begin(), id.end(), '/', '-');
            files.emplace_back(std::move(id), path);
        }
        // Sorting the pairs by id makes the order independent of the order in which the directory
        // walk returns files.
        std::sort(files.begin(), files.end());
        for (auto& [id, path] : files) {
            if (!seen.insert(id).second) continue;
            const auto text = readSmallFile(path);
            if (!text) continue;
            auto entry = parseDesktopEntry(*text, locales);
            if (!entry) continue;
            entry->id = id;
            entry->path = path;
            entries_.push_back(std::move(*entry));
        }
    }
    // stable_partition moves NoDisplay entries behind the visible ones without reordering either
    // group. As a result, match and the last step of defaultApplicationFor prefer visible entries.
    std::stable_partition(entries_.begin(), entries_.end(), [](const DesktopEntry& e) { return !e.noDisplay; });
    loaded_ = true;
}

bool DesktopEntryIndex::refresh() {
    const auto folders = applicationDirs();
    const auto locale = messagesLocale();
    auto signature = folderSignature(folders, locale);
    // Returns false without reloading when the index is already loaded and neither the folder
    // times nor the locale changed. The first call always loads.
    if (loaded_ && signature == signature_) return false;
    load(folders, localeVariants(locale));
    signature_ = std::move(signature);
    return true;
}

const DesktopEntry* DesktopEntryIndex::byId(std::string_view id) const {
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const DesktopEntry& e) { return e.id == id; });
    return it == entries_.end() ? nullptr : &*it;
}

const DesktopEntry* DesktopEntryIndex::match(const WindowIdentity& window) const {
    if (!window.gtkApplicationId.empty()) {
        if (const auto* entry = byId(window.gtkApplicationId)) return entry;
    }
    std::vector<std::string_view> names;
    for (const auto* name : {&window.className, &window.instance}) {
        if (!name->empty()) names.push_back(*name);
    }
    if (names.empty()) return nullptr;
    using Rule = bool (*)(const DesktopEntry&, std::string_view);
    // Rules are tried in order. Within a rule the class name is tried before the instance, and
    // entries are tried in index order. So any hit of an earlier rule beats later rules, and the
    // class name beats the instance within a rule.
    const Rule rules[] = {
        [](const DesktopEntry& e, std::string_view name) { return e.startupWmClass == name; },
        [](const DesktopEntry& e, std::string_view name) { return equalsIgnoringCase(e.id, name); },
        [](const DesktopEntry& e, std::string_view name) {
            // Compares only the part after the last dot. For example, id "org.example.Viewer"
            // matches class "viewer" here, although the whole-id rule did not match it.
            const auto dot = e.id.rfind('.');
            return dot != std::string::npos && equalsIgnoringCase(std::string_view(e.id).substr(dot + 1), name);
        },
        [](const DesktopEntry& e, std::string_view name) {
            return !e.execProgram.empty() && equalsIgnoringCase(e.execProgram, name);
        },
    };
    for (const auto rule : rules) {
        for (const auto name : names) {
            for (const auto& entry : entries_) {
                if (rule(entry, name)) return &entry;
            }
        }
    }
    return nullptr;
}

std::vector<std::filesystem::path> mimeAppsFiles() {
    // Folders are in precedence order, highest first: user config, system config folders, the
    // user's applications folder, then the system applications folders.
    std::vector<std::filesystem::path> folders{configHome()};
    for (const auto& dir : configDirs()) folders.push_back(dir);
    folders.push_back(dataHome() / "applications");
    for (const auto& dir : dataDirs()) folders.push_back(dir / "applications");
    const auto desktops = currentDesktops();
    std::vector<std::filesystem::path> files;
    for (const auto& folder : folders) {
        // In each folder, desktop-specific lists in XDG_CURRENT_DESKTOP order come before the
        // plain mimeapps.list. For example, with desktops {gnome} the first two files are
        // configHome()/gnome-mimeapps.list, then configHome()/mimeapps.list.
        for (const auto& desktop : desktops) files.push_back(folder / (desktop + "-mimeapps.list"));
        files.push_back(folder / "mimeapps.list");
    }
    return files;
}

std::optional<std::string> defaultApplicationFor(std::string_view mimeType,
                                                 const std::vector<std::filesystem::path>& files,
                                                 const DesktopEntryIndex& installed) {
    // Cuts the 8-character ".desktop" suffix and accepts only ids in the index. For example,
    // "viewer.desktop" gives "viewer" if it is installed; anything else gives nothing.
    const auto installedId = [&](std::string_view desktopFile) -> std::optional<std::string> {
        if (!desktopFile.ends_with(".desktop")) return std::nullopt;
        const auto id = desktopFile.substr(0, desktopFile.size() - 8);
        if (installed.byId(id) == nullptr) return std::nullopt;
        return std::string(id);
    };
    std::vector<std::string> associated;
    std::set<std::string, std::less<>> removed;
    for (const auto& file : files) {
        const auto text = readSmallFile(file);
        if (!text) continue;
        std::vector<std::string> defaults;
        std::vector<std::string> added;
        std::vector<std::string> removedHere;
        forEachKey(*text, [&](std::string_view group, std::string_view key, std::string_view value) {
            if (key != mimeType) return;
            if (group == "Default Applications")
                defaults = split(value, ';');
            else if (group == "Added Associations")
                added = split(value, ';');
            else if (group == "Removed Associations")
                removedHere = split(value, ';');
        });
        // The first file, in precedence order, that names an installed default answers at once,
        // before any lower file is read.
        for (const auto& name : defaults) {
            if (auto id = installedId(name)) return id;
        }
        // A removal hides associations of this and every lower-precedence place.
        removed.insert(removedHere.begin(), removedHere.end());
        // Added associations collect across files in precedence order. Each is checked against the
        // removals from its own file and from higher files.
        for (const auto& name : added) {
            if (!removed.contains(name)) associated.push_back(name);
        }
    }
    for (const auto& name : associated) {
        if (auto id = installedId(name)) return id;
    }
    // As a last resort, this returns the first indexed entry that lists the type and was removed
    // in no file; visible entries come first. If nothing is found, the result is nullopt.
    for (const auto& entry : installed.entries()) {
        if (std::find(entry.mimeTypes.begin(), entry.mimeTypes.end(), mimeType) != entry.mimeTypes.end() &&
            !removed.contains(entry.id + ".desktop")) {
            return entry.id;
        }
    }
    return std::nullopt;
}

}  // namespace halvorn::xdg
