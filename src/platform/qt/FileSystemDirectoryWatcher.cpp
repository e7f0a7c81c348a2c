/*
 * Adapts QFileSystemWatcher to DirectoryWatch: each watch owns one watcher, whose directoryChanged
 * signal calls the stored callback without saying what changed.
 */
#include "FileSystemDirectoryWatcher.h"

#include <QFileSystemWatcher>
#include <QString>

namespace halvorn {

namespace {

class FileSystemWatch final : public DirectoryWatch {
public:
    explicit FileSystemWatch(std::function<void()> onEvent) : onEvent_(std::move(onEvent)) {
        QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, [this] { onEvent_(); });
    }
    bool add(const std::filesystem::path& directory) {
        return watcher_.addPath(QString::fromStdString(directory.string()));
    }

private:
    std::function<void()> onEvent_;
    QFileSystemWatcher watcher_;  // destroyed first: no event reaches a dead callback
};

}  // namespace

std::unique_ptr<DirectoryWatch> FileSystemDirectoryWatcher::watch(const std::filesystem::path& directory,
                                                                  std::function<void()> onEvent) {
    std::error_code error;
    // A missing path or a non-folder yields no watch; the error code keeps is_directory from
    // throwing.
    if (!std::filesystem::is_directory(directory, error)) return nullptr;
    auto watch = std::make_unique<FileSystemWatch>(std::move(onEvent));
    // When Qt refuses the path, the half-built watch is destroyed here and no watch is returned.
    if (!watch->add(directory)) return nullptr;
    return watch;
}

}  // namespace halvorn
