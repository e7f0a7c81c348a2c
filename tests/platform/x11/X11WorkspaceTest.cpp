/*
 * Exercises the X11 workspace against the suite's Xvfb and openbox. It covers listing running
 * applications from managed windows and leaving out skip-taskbar and dock windows. It also covers
 * activation and the activation, launch and termination signals, naming from a matching desktop
 * entry, and behaviour with no reachable server. Each test starts clients through startClient,
 * which returns once openbox manages them, and then queries the workspace. Signal checks poll with
 * waitUntil, because a signal can only follow the workspace reading the window manager's events.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <thread>

#include <QSignalSpy>

#include "X11DesktopTest.h"
#include "x11/X11Workspace.h"

namespace halvorn {
namespace {

using testing::ScopedEnvironment;
using testing::waitUntil;

// Linear search by pid. The pointer refers into `apps`, so it is valid only while that vector
// lives, and it is nullptr when no entry matches.
const RunningApplication* find(const std::vector<RunningApplication>& apps, pid_t pid) {
    const auto it =
        std::find_if(apps.begin(), apps.end(), [&](const auto& app) { return app.processIdentifier == pid; });
    return it == apps.end() ? nullptr : &*it;
}

// Reads the first argument of every recorded emission as optional<int32_t>, in emission order.
std::vector<std::optional<int32_t>> arguments(const QSignalSpy& spy) {
    std::vector<std::optional<int32_t>> values;
    for (const auto& call : spy) values.push_back(call.at(0).value<std::optional<int32_t>>());
    return values;
}

// The process id of the latest signal; nothing before the first.
std::optional<int32_t> latest(const QSignalSpy& spy) {
    const auto values = arguments(spy);
    return values.empty() ? std::nullopt : values.back();
}

// True when any emission, not just the latest, carried `pid`.
bool contains(const QSignalSpy& spy, pid_t pid) {
    const auto values = arguments(spy);
    return std::find(values.begin(), values.end(), std::optional<int32_t>(pid)) != values.end();
}

// The workspace on the suite's private X server, made anew for every test.
class X11WorkspaceTest : public testing::X11DesktopTest {
protected:
    // The workspace is made after the base SetUp, so it starts with the test's XDG overrides and
    // the session's DISPLAY. If the session failed, the fatal failure stops SetUp here.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(X11DesktopTest::SetUp());
        workspace_ = makeX11Workspace();
    }

    // Queries the workspace anew on every call.
    bool listed(pid_t pid) { return find(workspace_->runningApplications(), pid) != nullptr; }

    std::unique_ptr<Workspace> workspace_;
};

TEST_F(X11WorkspaceTest, ListsEachApplicationOnceWithItsClassAndLargestIcon) {
    const pid_t alpha = startClient("HalvornAlpha", {"--icons"});
    const pid_t beta = startClient("HalvornBeta", {"--type", "none"});  // no type counts as normal
    const pid_t betaAgain = startClient("HalvornBeta");
    (void)betaAgain;

    const auto apps = workspace_->runningApplications();
    // Three client processes give three entries, so two HalvornBeta windows in separate processes
    // are listed separately.
    ASSERT_EQ(apps.size(), 3u);
    EXPECT_EQ(apps[0].processIdentifier, alpha);  // the client list's order
    EXPECT_EQ(apps[1].processIdentifier, beta);
    const auto& first = apps[0];
    EXPECT_TRUE(first.isRegular);
    EXPECT_EQ(first.bundleIdentifier, "HalvornAlpha");
    EXPECT_EQ(first.localizedName, "HalvornAlpha");
    // No desktop entry matches the class, so the identifier and name both come from the window
    // class and there is no path.
    EXPECT_EQ(first.bundlePath, std::nullopt);
    // The client's --icons sets a 16 x 16 blue picture and a 32 x 32 green one; the green pixel
    // shows the larger was taken.
    ASSERT_EQ(first.icon.size(), QSize(32, 32));
    EXPECT_EQ(first.icon.pixel(5, 5), 0xff00ff00u);
    // Openbox gives windows without a picture its own default one, so beta's is not checked.
    EXPECT_EQ(workspace_->ownProcessIdentifier(), ::getpid());
}

TEST_F(X11WorkspaceTest, LeavesOutSkipTaskbarAndDockWindows) {
    const pid_t skipping = startClient("HalvornSkipper", {"--skip-taskbar"});
    const pid_t dock = startClient("HalvornDock", {"--type", "dock"});
    const pid_t normal = startClient("HalvornNormal");

    const auto apps = workspace_->runningApplications();
    EXPECT_NE(find(apps, normal), nullptr);
    EXPECT_EQ(find(apps, skipping), nullptr);
    EXPECT_EQ(find(apps, dock), nullptr);
    // A pid whose only window is a dock cannot be activated.
    EXPECT_FALSE(workspace_->activate(dock));
}

TEST_F(X11WorkspaceTest, ActivationMovesTheFrontAndIsSignalled) {
    const pid_t alpha = startClient("HalvornAlpha");
    const pid_t beta = startClient("HalvornBeta");
    QSignalSpy activated(workspace_.get(), &Workspace::applicationActivated);

    ASSERT_TRUE(workspace_->activate(alpha));
    EXPECT_TRUE(waitUntil([&] { return workspace_->frontmostProcessIdentifier() == alpha; }));
    // Waited on separately from the front check, since the front process and the signal may change
    // at different moments.
    EXPECT_TRUE(waitUntil([&] { return latest(activated) == alpha; }));

    ASSERT_TRUE(workspace_->activate(beta));
    EXPECT_TRUE(waitUntil([&] { return workspace_->frontmostProcessIdentifier() == beta; }));
    EXPECT_TRUE(waitUntil([&] { return latest(activated) == beta; }));

    // The test process itself owns no window, so there is nothing to activate.
    EXPECT_FALSE(workspace_->activate(::getpid()));  // owns no window
}

// Two activations the workspace only gets to see together, ending where the last one it saw
// ended: the last is still announced.
TEST_F(X11WorkspaceTest, ActivationsSeenTogetherAreStillSignalled) {
    const pid_t alpha = startClient("HalvornAlpha");
    const pid_t beta = startClient("HalvornBeta");
    QSignalSpy activated(workspace_.get(), &Workspace::applicationActivated);
    ASSERT_TRUE(workspace_->activate(alpha));
    ASSERT_TRUE(waitUntil([&] { return latest(activated) == alpha; }));

    // No event loop in between: the window manager moves the focus twice before the workspace
    // reads its events.
    const auto frontWithoutEvents = [&](pid_t pid) {
        // Polls for up to 30 seconds with 10 ms sleeps and no event handling, so any signal can
        // only come in the final waitUntil.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (workspace_->frontmostProcessIdentifier() != pid) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    };
    // Cleared so only the beta-then-alpha round counts; latest must end on alpha even though beta
    // was front in between.
    activated.clear();
    ASSERT_TRUE(workspace_->activate(beta));
    ASSERT_TRUE(frontWithoutEvents(beta));
    ASSERT_TRUE(workspace_->activate(alpha));
    ASSERT_TRUE(frontWithoutEvents(alpha));
    EXPECT_TRUE(waitUntil([&] { return latest(activated) == alpha; }));
}

TEST_F(X11WorkspaceTest, LaunchAndTerminationAreSignalled) {
    QSignalSpy launched(workspace_.get(), &Workspace::applicationLaunched);
    QSignalSpy terminated(workspace_.get(), &Workspace::applicationTerminated);
    const pid_t alpha = startClient("HalvornAlpha");
    const pid_t dock = startClient("HalvornDock", {"--type", "dock"});
    // Only alpha's launch is awaited; the dock is checked after it has gone.
    EXPECT_TRUE(waitUntil([&] { return contains(launched, alpha); }));

    stopClient(alpha);
    EXPECT_TRUE(waitUntil([&] { return contains(terminated, alpha); }));
    EXPECT_FALSE(listed(alpha));
    // A dock is no application, so neither its start nor its end is announced.
    stopClient(dock);
    // Waits on openbox's client list rather than on a signal, since no signal is expected for the
    // dock.
    EXPECT_TRUE(waitUntil([&] { return !managed(dock); }));
    // A predicate that is never true makes waitUntil a plain 100 ms wait; its result is ignored.
    waitUntil([] { return false; }, std::chrono::milliseconds(100));  // let late events arrive
    EXPECT_FALSE(contains(launched, dock));
    EXPECT_FALSE(contains(terminated, dock));
}

TEST_F(X11WorkspaceTest, DesktopEntryGivesIdentifierLocalizedNameIconAndPath) {
    // XDG_DATA_HOME/applications is the folder SetUp pointed that variable at, so the workspace
    // can find this entry.
    const auto applications = folders_.path() / "XDG_DATA_HOME" / "applications";
    std::filesystem::create_directories(applications);
    const auto iconFile = folders_.path() / "tester.png";
    QImage picture(48, 48, QImage::Format_ARGB32);
    picture.fill(0xffff0000u);
    ASSERT_TRUE(picture.save(QString::fromStdString(iconFile.string())));
    const auto entryFile = applications / "org.example.HalvornTester.desktop";
    std::ofstream(entryFile) << "[Desktop Entry]\nType=Application\nName=Tester\nName[de]=Prüfer\nExec=tester\n"
                             << "Icon=" << iconFile.string() << "\nStartupWMClass=HalvornTester\n";
    // With a German locale, Name[de] is expected over Name; the locale is set before the client
    // starts and before the listing.
    ScopedEnvironment locale("LC_ALL", "de_DE.UTF-8");

    const pid_t tester = startClient("HalvornTester", {"--icons"});
    const auto apps = workspace_->runningApplications();
    const auto* app = find(apps, tester);
    ASSERT_NE(app, nullptr);
    // The identifier is the entry's file name without ".desktop", matched through StartupWMClass
    // to the client's class.
    EXPECT_EQ(app->bundleIdentifier, "org.example.HalvornTester");
    EXPECT_EQ(app->localizedName, "Prüfer");
    EXPECT_EQ(app->bundlePath, entryFile.string());
    ASSERT_FALSE(app->icon.isNull());
    // The window's picture is green and 32 x 32, while the entry's file is red and 48 x 48, so a
    // red pixel shows the entry's icon won.
    EXPECT_EQ(app->icon.pixel(10, 10), 0xffff0000u);  // the entry's picture, not the window's
}

// nullopt unsets DISPLAY, and ":4093" names a display with no server on it. Both must give an
// empty but usable workspace.
TEST(X11WorkspaceWithoutServer, ListsNothingAndActivatesNothing) {
    for (const std::optional<std::string>& display :
         {std::optional<std::string>(), std::optional<std::string>(":4093")}) {
        ScopedEnvironment environment("DISPLAY", display);
        const auto workspace = makeX11Workspace();
        ASSERT_NE(workspace, nullptr);
        EXPECT_TRUE(workspace->runningApplications().empty());
        EXPECT_EQ(workspace->frontmostProcessIdentifier(), std::nullopt);
        EXPECT_FALSE(workspace->activate(1));
        EXPECT_EQ(workspace->ownProcessIdentifier(), ::getpid());
        // iconForFile still returns an image without a server, for an existing folder and a
        // missing path alike.
        EXPECT_FALSE(workspace->iconForFile("/").isNull());
        EXPECT_FALSE(workspace->iconForFile("/no/such/file").isNull());
    }
}

}  // namespace
}  // namespace halvorn
