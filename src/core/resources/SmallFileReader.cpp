/*
 * Reads a file into a string sized to the limit. It loops over short reads, retries reads that a
 * signal interrupted, and then shrinks the string to the bytes actually read; a failed open or
 * read gives nothing.
 */
#include "SmallFileReader.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

#include "posix/FileDescriptor.h"

namespace halvorn {

std::optional<std::string> readSmallFile(const std::filesystem::path& path, size_t limit) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) return std::nullopt;
    std::string text(limit, '\0');
    size_t filled = 0;
    while (filled < limit) {
        const ssize_t got = ::read(file.get(), text.data() + filled, limit - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        // End of file before the limit ends the loop early, so a short file is returned whole.
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    text.resize(filled);
    return text;
}

}  // namespace halvorn
