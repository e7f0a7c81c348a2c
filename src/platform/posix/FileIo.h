#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "posix/FileDescriptor.h"

namespace halvorn {

// Writes every byte, retrying short writes and interruptions.
bool writeAll(int fd, std::string_view bytes);

// Which file a path named when it was read (the link's target for a symbolic link).
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

enum class BoundedReadOutcome {
    read,        // `out` holds the whole file
    missing,     // nothing at the path
    notRegular,  // a FIFO, device, socket or folder: left unopened or unread
    tooLarge,    // more than the bound
    failed,      // exists but could not be read (permissions, I/O)
};

struct BoundedRead {
    BoundedReadOutcome outcome = BoundedReadOutcome::failed;
    std::optional<FileIdentity> identity;  // whenever something was at the path
};

// Reads a regular file of at most `maxBytes`. Never blocks and never opens what is not a regular
// file (opening a FIFO waits for a writer; a device can have effects when opened); never reads
// more than the bound, so a link to /dev/zero or a huge file costs nothing.
BoundedRead readRegularFile(const std::filesystem::path& path, size_t maxBytes, std::string& out);

}  // namespace halvorn
