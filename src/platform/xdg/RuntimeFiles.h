#pragma once

#include <filesystem>

// Where a running instance keeps its lock, its socket and the state file other programs read.
namespace halvorn::platform {

// "halvorn" inside the user's runtime folder; empty when there is no private runtime folder.
std::filesystem::path runtimeFilesDirectory();

inline constexpr const char* instanceLockFileName = "instance.lock";
inline constexpr const char* instanceSocketFileName = "instance.socket";
inline constexpr const char* stateFileName = "state.json";

}  // namespace halvorn::platform
