#pragma once

#include <filesystem>

namespace halvorn {

// Whether some process holds an exclusive flock on the file. The file is neither made nor
// changed; a missing file is not held. The test takes a shared lock for an instant, so a process
// that tries to take the lock at that very moment must be ready to try again.
bool isFileLocked(const std::filesystem::path& path);

}  // namespace halvorn
