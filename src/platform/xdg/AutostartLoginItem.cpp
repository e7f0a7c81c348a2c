#include "AutostartLoginItem.h"

#include <string>

#include "XdgDirectories.h"
#include "posix/AtomicFile.h"
#include "posix/FileIo.h"

namespace halvorn {

namespace {

// An Exec argument is quoted, with the characters the desktop entry format reserves inside quotes
// escaped, so an unusual install path cannot turn into extra arguments or a field code. The value
// is then escaped once more as a string value (readers undo that first), which is why a backslash
// ends up as four and "$" as "\\$".
std::string quotedExecArgument(const std::string& path) {
    std::string quoted = "\"";
    for (const char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (const char c : quoted) {
        switch (c) {
            case '\\': value += "\\\\"; break;
            case '\n': value += "\\n"; break;
            case '\t': value += "\\t"; break;
            case '\r': value += "\\r"; break;
            default: value += c;
        }
    }
    return value;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

AutostartLoginItem::AutostartLoginItem(std::filesystem::path entry, std::filesystem::path executable)
    : entry_(std::move(entry)), executable_(std::move(executable)) {}

std::filesystem::path AutostartLoginItem::defaultEntry() { return xdg::configHome() / "autostart" / "halvorn.desktop"; }

bool AutostartLoginItem::registerItem() {
    const std::string text =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Halvorn\n"
        "Exec=" +
        quotedExecArgument(executable_.string()) +
        "\n"
        "Terminal=false\n"
        "X-GNOME-Autostart-enabled=true\n";
    return writeFileAtomically(entry_, text);
}

bool AutostartLoginItem::unregisterItem() {
    std::error_code error;
    std::filesystem::remove(entry_, error);
    return !error;
}

bool AutostartLoginItem::isEnabled() const {
    // Bounded and never opening what is not a regular file: a FIFO put there must not hang us.
    constexpr size_t maxEntryBytes = 64 * 1024;
    std::string text;
    if (readRegularFile(entry_, maxEntryBytes, text).outcome != BoundedReadOutcome::read) return false;
    // Only the main group counts. "Hidden=true" there means the user deleted the entry;
    // "X-GNOME-Autostart-enabled=false" is how GNOME's start-up applications tool switches it off.
    bool inMainGroup = false;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        const std::string line =
            trimmed(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (!line.empty() && line.front() == '[') {
            inMainGroup = line == "[Desktop Entry]";
        } else if (inMainGroup) {
            const auto equals = line.find('=');
            if (equals != std::string::npos) {
                const std::string key = trimmed(line.substr(0, equals));
                const std::string value = trimmed(line.substr(equals + 1));
                if (key == "Hidden" && (value == "true" || value == "1")) return false;
                if (key == "X-GNOME-Autostart-enabled" && (value == "false" || value == "0")) return false;
            }
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return true;
}

}  // namespace halvorn
