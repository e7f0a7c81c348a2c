#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ScopedEnvironment.h"
#include "WaitUntil.h"

// A private X server for tests, with a window manager.
namespace halvorn::testing {

// An Xvfb server on a free display with openbox managing it. DISPLAY names it while it runs.
class XSession {
public:
    // Starts both and waits until the window manager has announced itself; `error` says what
    // failed otherwise.
    bool start(const std::string& scratchFolder, std::string& error);
    void stop();
    const std::string& display() const { return display_; }

    // The process ids owning the windows the window manager currently manages.
    std::vector<pid_t> managedPids() const;

private:
    ChildProcess server_;
    ChildProcess windowManager_;
    std::string display_;
    std::optional<std::string> oldDisplay_;
};

}  // namespace halvorn::testing
