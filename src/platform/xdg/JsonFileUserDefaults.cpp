#include "JsonFileUserDefaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "json/BoundedJson.h"

#include "XdgDirectories.h"
#include "posix/AtomicFile.h"
#include "posix/FileIo.h"

namespace halvorn {

JsonFileUserDefaults::JsonFileUserDefaults(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path JsonFileUserDefaults::defaultFile() { return xdg::configHome() / "halvorn" / "defaults.json"; }

struct JsonFileUserDefaults::Stored {
    nlohmann::json object = nlohmann::json::object();
    // Something is at the path that is not a readable store, and must not be overwritten unseen.
    bool damaged = false;
    std::optional<FileIdentity> identity;
};

JsonFileUserDefaults::Stored JsonFileUserDefaults::read() const {
    Stored stored;
    std::string text;
    const BoundedRead got = readRegularFile(file_, maxFileBytes, text);
    stored.identity = got.identity;
    if (got.outcome == BoundedReadOutcome::missing) return stored;
    if (got.outcome == BoundedReadOutcome::read) {
        // An empty file holds nothing to lose.
        if (text.find_first_not_of(" \t\r\n") == std::string::npos) return stored;
        auto parsed = parseBoundedJson(text);
        if (parsed && parsed->is_object()) {
            stored.object = std::move(*parsed);
            return stored;
        }
    }
    stored.damaged = true;
    return stored;
}

bool JsonFileUserDefaults::keepDamagedFile(const Stored& damaged) const {
    // Only the file that was read: one that replaced it since (another process's save) is not damaged.
    struct stat now {};
    if (::lstat(file_.c_str(), &now) != 0) return errno == ENOENT;
    struct stat target {};
    const FileIdentity seen = ::stat(file_.c_str(), &target) == 0 ? FileIdentity{target.st_dev, target.st_ino}
                                                                  : FileIdentity{now.st_dev, now.st_ino};
    if (damaged.identity && seen != *damaged.identity) return true;

    // A name not yet taken, so an earlier damaged file is kept as well; the last one is reused.
    constexpr int kNames = 9;
    for (int i = 1; i <= kNames; ++i) {
        std::filesystem::path aside = file_;
        aside += i == 1 ? std::string(".damaged") : ".damaged." + std::to_string(i);
        const unsigned flags = i < kNames ? RENAME_NOREPLACE : 0;
        if (::renameat2(AT_FDCWD, file_.c_str(), AT_FDCWD, aside.c_str(), flags) == 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

bool JsonFileUserDefaults::write(const Stored& before, const nlohmann::json& object) {
    // Never replace a damaged store without keeping it: refuse the write instead.
    if (before.damaged && !keepDamagedFile(before)) return false;
    return writeFileAtomically(file_, object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

std::optional<nlohmann::json> JsonFileUserDefaults::value(std::string_view key) const {
    const Stored stored = read();
    const auto it = stored.object.find(key);
    if (it == stored.object.end()) return std::nullopt;
    return *it;
}

bool JsonFileUserDefaults::setValue(std::string_view key, const nlohmann::json& value) {
    Stored stored = read();
    nlohmann::json object = std::move(stored.object);
    object[std::string(key)] = value;
    return write(stored, object);
}

bool JsonFileUserDefaults::removeValue(std::string_view key) {
    Stored stored = read();
    nlohmann::json object = std::move(stored.object);
    if (object.erase(std::string(key)) == 0) return true;
    return write(stored, object);
}

}  // namespace halvorn
