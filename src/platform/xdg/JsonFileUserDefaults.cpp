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

JsonFileUserDefaults::JsonFileUserDefaults(std::filesystem::path file, FileSync sync)
    : file_(std::move(file)), sync_(std::move(sync)) {}

namespace {

// Where a write lands: the path itself, or the file a chain of symbolic links at it ends in
// (whether or not that exists yet). Nothing when the chain does not end.
std::optional<std::filesystem::path> writtenPath(const std::filesystem::path& file) {
    std::filesystem::path current = file;
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        const auto status = std::filesystem::symlink_status(current, error);
        if (!std::filesystem::is_symlink(status)) return current;
        const std::filesystem::path target = std::filesystem::read_symlink(current, error);
        if (error) return std::nullopt;
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return std::nullopt;
}

// ".<name>." and six letters or digits: what writeFileAtomically names its temporary file.
bool isLeftoverTemporary(const std::string& candidate, const std::string& name) {
    const std::string prefix = "." + name + ".";
    if (candidate.size() != prefix.size() + 6 || candidate.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < candidate.size(); ++i) {
        const char c = candidate[i];
        const bool alphanumeric = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alphanumeric) return false;
    }
    return true;
}

void removeLeftoversBeside(const std::filesystem::path& file) {
    std::error_code error;
    const std::string name = file.filename().string();
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
        if (!isLeftoverTemporary(entry.path().filename().string(), name)) continue;
        std::error_code ignored;
        if (entry.is_regular_file(ignored) && !entry.is_symlink(ignored))
            std::filesystem::remove(entry.path(), ignored);
    }
}

}  // namespace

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

nlohmann::json JsonFileUserDefaults::document() const { return read().object; }

bool JsonFileUserDefaults::replaceDocument(const nlohmann::json& document) {
    if (!document.is_object()) return false;
    // Never replace a damaged store without keeping it: refuse the write instead.
    const Stored before = read();
    if (before.damaged && !keepDamagedFile(before)) return false;
    // Renaming over a link would replace the link; its target is what holds the store.
    const auto path = writtenPath(file_);
    if (!path) return false;
    return writeFileAtomically(*path, document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n",
                               sync_);
}

void JsonFileUserDefaults::removeLeftovers() {
    removeLeftoversBeside(file_);
    if (const auto path = writtenPath(file_); path && *path != file_) removeLeftoversBeside(*path);
}

}  // namespace halvorn
