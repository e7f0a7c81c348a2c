/*
 * Writes through a hidden temporary beside the target. It makes the folder, creates a unique
 * temporary with mkostemp, writes and flushes it, renames it over the target, then flushes the
 * folder. Until the rename succeeds, a guard unlinks the temporary on every early return.
 */
#include "AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "posix/FileIo.h"

namespace halvorn {

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, const FileSync& sync) {
    // The caller's sync, when given, replaces fsync for both the file and the folder.
    const auto flush = [&sync](int fd) { return sync ? sync(fd) : ::fsync(fd); };
    std::error_code error;
    const auto folder = path.parent_path();
    std::filesystem::create_directories(folder, error);
    if (error) return false;

    std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd) return false;
    struct RemoveUnlessRenamed {
        const std::string& path;
        bool renamed = false;
        ~RemoveUnlessRenamed() {
            if (!renamed) ::unlink(path.c_str());
        }
    } cleanup{temporary};

    // The close is checked before the rename, so a file whose close failed is never put in place.
    if (!writeAll(fd.get(), bytes) || flush(fd.get()) != 0 || !fd.close()) return false;
    if (::rename(temporary.c_str(), path.c_str()) != 0) return false;
    cleanup.renamed = true;

    // The rename itself reaches the disk with the folder.
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The rename has already happened, so a failed folder flush still reports success.
    if (dir) flush(dir.get());
    return true;
}

}  // namespace halvorn
