/*
 * Builds the instance's runtime folder as "halvorn" inside the private runtime directory.
 */
#include "xdg/RuntimeFiles.h"

#include "XdgDirectories.h"

namespace halvorn::platform {

std::filesystem::path runtimeFilesDirectory() {
    const std::filesystem::path runtime = xdg::runtimeDirectory();
    // Empty stays empty: appending would yield a relative "halvorn" path.
    return runtime.empty() ? runtime : runtime / "halvorn";
}

}  // namespace halvorn::platform
