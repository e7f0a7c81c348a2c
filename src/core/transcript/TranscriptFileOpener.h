#pragma once

#include <memory>

#include "posix/FileDescriptor.h"

namespace halvorn {

// How the scanner opens a transcript to read it. The one place a file is opened, so tests can
// count opens (an unchanged rescan must open none) or refuse them (a transcript that cannot be
// read).
class TranscriptFileOpener {
public:
    virtual ~TranscriptFileOpener() = default;

    // Opens `relativePath`, taken from the open directory `directoryFd`, read-only; an invalid
    // descriptor on failure. Called from several threads at once while a scan reads in parallel.
    virtual FileDescriptor openForReading(int directoryFd, const char* relativePath) = 0;
};

// openat(2), without blocking on a FIFO and without handing the descriptor to child processes.
std::shared_ptr<TranscriptFileOpener> makePosixFileOpener();

}  // namespace halvorn
