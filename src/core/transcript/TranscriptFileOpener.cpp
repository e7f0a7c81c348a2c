/*
 * Opens transcripts read-only with openat for the scanner.
 */
#include "TranscriptFileOpener.h"

#include <fcntl.h>

#include <cerrno>

namespace halvorn {

namespace {

class PosixFileOpener final : public TranscriptFileOpener {
public:
    FileDescriptor openForReading(int directoryFd, const char* relativePath) override {
        int fd = -1;
        // A signal can interrupt openat, so the call is repeated; any other failure is returned as
        // a descriptor holding -1.
        do {
            fd = ::openat(directoryFd, relativePath, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        } while (fd < 0 && errno == EINTR);
        return FileDescriptor(fd);
    }
};

}  // namespace

std::shared_ptr<TranscriptFileOpener> makePosixFileOpener() { return std::make_shared<PosixFileOpener>(); }

}  // namespace halvorn
