#include "JsonFileUserDefaults.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "XdgDirectories.h"
#include "posix/FileDescriptor.h"

namespace halvorn {

JsonFileUserDefaults::JsonFileUserDefaults(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path JsonFileUserDefaults::defaultFile() {
    return xdg::configHome() / "halvorn" / "defaults.json";
}

nlohmann::json JsonFileUserDefaults::readObject() const {
    std::string text;
    if (!readWholeFile(file_, text)) return nlohmann::json::object();
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return nlohmann::json::object();
    return parsed;
}

bool JsonFileUserDefaults::writeObject(const nlohmann::json& object) {
    std::error_code error;
    const auto folder = file_.parent_path();
    std::filesystem::create_directories(folder, error);
    if (error) return false;

    std::string temporary = (folder / ("." + file_.filename().string() + ".XXXXXX")).string();
    FileDescriptor fd(::mkstemp(temporary.data()));
    if (!fd) return false;
    // Anything short of a completed rename leaves the old file untouched and removes the temporary.
    struct RemoveUnlessRenamed {
        const std::string& path;
        bool renamed = false;
        ~RemoveUnlessRenamed() {
            if (!renamed) ::unlink(path.c_str());
        }
    } cleanup{temporary};

    const std::string text = object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (!writeAll(fd.get(), text) || ::fsync(fd.get()) != 0 || !fd.close()) return false;
    if (::rename(temporary.c_str(), file_.c_str()) != 0) return false;
    cleanup.renamed = true;

    // The rename itself reaches the disk with the folder.
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir) ::fsync(dir.get());
    return true;
}

std::optional<nlohmann::json> JsonFileUserDefaults::value(std::string_view key) const {
    const nlohmann::json object = readObject();
    const auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    return *it;
}

bool JsonFileUserDefaults::setValue(std::string_view key, const nlohmann::json& value) {
    nlohmann::json object = readObject();
    object[std::string(key)] = value;
    return writeObject(object);
}

bool JsonFileUserDefaults::removeValue(std::string_view key) {
    nlohmann::json object = readObject();
    if (object.erase(std::string(key)) == 0) return true;
    return writeObject(object);
}

}  // namespace halvorn
