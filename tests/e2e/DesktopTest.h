#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDBusConnection>
#include <QImage>
#include <QMargins>

#include "ChildProcess.h"
#include "DBusTestSupport.h"
#include "DesktopSession.h"
#include "TemporaryDirectory.h"
#include "X11TestSupport.h"

namespace halvorn::testing {

// The desktop of one end-to-end test: a scratch home, a private runtime folder and temporary
// folder, an X server with openbox, a private session bus with a connection that watches it,
// and the programs the test starts on it. Everything is stopped at the end, the program under
// test first and the desktop's own programs in reverse order (a panel before the compositor it
// draws on), then the bus and the X server.
class DesktopTest : public ::testing::Test {
protected:
    struct Options {
        // false: no X server; a Wayland compositor comes as one of the test's hosts.
        bool x = true;
        // Hosts run as another user connect to the bus too.
        bool busOpenToAllUsers = false;
    };

    // Starts the desktop with the default options; a suite that needs others calls
    // startDesktop() from its own SetUp().
    void SetUp() override { startDesktop({}); }
    void TearDown() override;
    void startDesktop(const Options& options);

    // What every program on this desktop sees: its home, runtime folder, display and bus (see
    // userEnvironment()), and a temporary folder of its own, so the single-instance socket is one
    // per test.
    std::map<std::string, std::string> environment() const;
    // The same for the program under test, which is asked for Qt's X11 platform.
    std::map<std::string, std::string> programEnvironment() const;

    // Starts a program of the desktop (a panel, a daemon, a compositor, a client), its output in
    // the log `name`; it runs until the test ends.
    ChildProcess& startHost(const std::vector<std::string>& argv, const std::string& name);
    ChildProcess& startHost(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
                            const std::string& name);
    // Starts the program under test, `argv`, replacing one that runs; its output in the log
    // "halvorn".
    ChildProcess& startHalvorn(const std::vector<std::string>& argv,
                               const std::map<std::string, std::string>& environment);

    std::vector<WindowInfo> windows() const { return listWindows(display); }
    // The first window that matches, parents before children.
    std::optional<WindowInfo> findWindow(const std::function<bool(const WindowInfo&)>& matches) const;
    bool isFrom(const WindowInfo& w, const ChildProcess& process) const {
        return w.pid == static_cast<uint32_t>(process.pid());
    }
    bool isOurs(const WindowInfo& w) const { return halvorn && isFrom(w, *halvorn); }
    // Waits until `area` of the screen holds a painted picture rather than a blank.
    bool painted(const QRect& area) const;
    // The popover's window: its 352 x 488 content, and under a compositing manager (X11) the
    // margin round it that holds its shadow.
    static QMargins popoverShadowMargins() { return {16, 11, 16, 21}; }
    static bool isPopoverSize(QSize size) {
        return size == QSize(352, 488) || size == QSize(352, 488).grownBy(popoverShadowMargins());
    }
    // The content's place in the popover's window of `geometry`.
    static QRect popoverContent(const QRect& geometry) {
        return geometry.size() == QSize(352, 488) ? geometry : geometry.marginsRemoved(popoverShadowMargins());
    }

    // Where the log or screenshot `name` of this test goes: "<prefix>-<name>" among the screenshots.
    std::filesystem::path artefact(const std::string& name) const;
    std::filesystem::path logFile(const std::string& name) const { return artefact(name + ".log"); }
    // Saves `image` as the screenshot `name`.
    void save(const std::string& name, const QImage& image) const;

    TemporaryDirectory scratch;
    const std::filesystem::path home = scratch.path() / "home";
    const std::filesystem::path runtime = scratch.path() / "run";
    const std::filesystem::path screenshots = HALVORN_E2E_SCREENSHOTS;
    // Names this test's logs and screenshots.
    std::string prefix;
    XSession x;
    std::string display;
    PrivateBus bus;
    std::unique_ptr<QDBusConnection> observer;
    std::vector<std::unique_ptr<ChildProcess>> hosts;
    std::unique_ptr<ChildProcess> halvorn;
};

}  // namespace halvorn::testing
