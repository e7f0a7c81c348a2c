#pragma once

#include <sys/types.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"
#include "X11TestSupport.h"

namespace halvorn::testing {

// A suite on a private X server: one Xvfb with openbox for the whole suite (DISPLAY names it),
// and small test clients each test starts on it. Every test gets empty XDG folders, so no desktop
// entry of this machine matches a client and each is known by its window class; the folders lie
// under folders_, as a test that writes an entry of its own needs.
class X11DesktopTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // Starts the test client with `windowClass` and `options` (see TestClient.cpp) and waits
    // until the window manager manages its window.
    pid_t startClient(const std::string& windowClass, const std::vector<std::string>& options = {});
    void stopClient(pid_t pid);
    // Whether the window manager manages a window of `pid`.
    static bool managed(pid_t pid);

    static inline XSession* session_ = nullptr;

    TemporaryDirectory folders_;
    std::vector<std::unique_ptr<ScopedEnvironment>> environment_;
    std::vector<ChildProcess> clients_;

private:
    static inline TemporaryDirectory* scratch_ = nullptr;
    static inline std::string startError_;
};

}  // namespace halvorn::testing
