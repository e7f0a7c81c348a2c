/*
 * Sets up one X session and scratch folder for the whole suite and frees them after it. Each test
 * gets XDG variables pointing into folders_, plus helpers to start and stop test clients.
 * startError_ carries a session failure into every test's SetUp, so each test then fails with that
 * message.
 */
#include "X11DesktopTest.h"

#include <algorithm>
#include <map>

namespace halvorn::testing {

void X11DesktopTest::SetUpTestSuite() {
    session_ = new XSession;
    scratch_ = new TemporaryDirectory;
    startError_.clear();
    // A failure that gave no message still gets one, so SetUp fails instead of running against no
    // server.
    if (!session_->start(scratch_->path().string(), startError_) && startError_.empty())
        startError_ = "the X session did not start";
}

void X11DesktopTest::TearDownTestSuite() {
    session_->stop();
    delete session_;
    session_ = nullptr;
    delete scratch_;
    scratch_ = nullptr;
}

void X11DesktopTest::SetUp() {
    ASSERT_TRUE(startError_.empty()) << startError_;
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"}) {
        // Each variable names a subfolder of folders_ called after it, such as
        // <folders_>/XDG_DATA_HOME; these folders are not created here.
        environment_.push_back(std::make_unique<ScopedEnvironment>(name, (folders_.path() / name).string()));
    }
}

pid_t X11DesktopTest::startClient(const std::string& windowClass, const std::vector<std::string>& options) {
    std::vector<std::string> argv{HALVORN_X11_TEST_CLIENT, windowClass};
    argv.insert(argv.end(), options.begin(), options.end());
    clients_.emplace_back(argv, std::map<std::string, std::string>{});
    const pid_t pid = clients_.back().pid();
    // A timeout only records a failure; the pid is still returned.
    EXPECT_TRUE(waitUntil([&] { return managed(pid); })) << windowClass << " was never managed";
    return pid;
}

// Stops every client with that pid; an unknown pid changes nothing.
void X11DesktopTest::stopClient(pid_t pid) {
    for (auto& client : clients_) {
        if (client.pid() == pid) client.stop();
    }
}

bool X11DesktopTest::managed(pid_t pid) {
    const auto pids = session_->managedPids();
    return std::find(pids.begin(), pids.end(), pid) != pids.end();
}

}  // namespace halvorn::testing
