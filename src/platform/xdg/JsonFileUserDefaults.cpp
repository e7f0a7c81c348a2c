#include "JsonFileUserDefaults.h"

#include "XdgDirectories.h"
#include "posix/AtomicFile.h"
#include "posix/FileIo.h"

namespace halvorn {

JsonFileUserDefaults::JsonFileUserDefaults(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path JsonFileUserDefaults::defaultFile() { return xdg::configHome() / "halvorn" / "defaults.json"; }

nlohmann::json JsonFileUserDefaults::readObject() const {
    std::string text;
    if (!readWholeFile(file_, text)) return nlohmann::json::object();
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return nlohmann::json::object();
    return parsed;
}

bool JsonFileUserDefaults::writeObject(const nlohmann::json& object) {
    return writeFileAtomically(file_, object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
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
