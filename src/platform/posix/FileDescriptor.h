#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace halvorn {

// Owns one POSIX file descriptor and closes it on every path.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release();
    // Closes now and reports whether the close succeeded (a failed close can mean lost data).
    bool close();

private:
    int fd_ = -1;
};

// Writes every byte, retrying short writes and interruptions.
bool writeAll(int fd, std::string_view bytes);

// The whole file's bytes; false when it cannot be opened or read.
bool readWholeFile(const std::filesystem::path& path, std::string& out);

}  // namespace halvorn
