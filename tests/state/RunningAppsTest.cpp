/*
 * Tests how the store's running-applications list is built from the desktop workspace and kept in
 * order. SetUp fills the workspace before build() creates the store, so the first list already
 * reflects it. The helpers then drive the same workspace (frontmost app, activation, launch and
 * termination notifications) and read back the tracker's ordered items. Settings changes go
 * through the settings store, which the tracker watches to decide when to rebuild and what the bar
 * shows.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "AppStateStore.h"
#include "StoreHarness.h"
#include "fake/FakeWorkspace.h"

namespace halvorn {
namespace {

class RunningAppsTest : public ::testing::Test, protected testing::StoreHarness {
protected:
    // Seven applications: four ordinary ones, this program's own pid (99), a non-regular one (50)
    // and the file manager (60). The file manager has a null icon and no localized name, so the
    // fallbacks are used.
    void SetUp() override {
        workspace->ownPid = 99;
        workspace->fileManager = "org.gnome.Nautilus";
        for (int32_t pid : {10, 20, 30, 40}) workspace->applications.push_back(app(pid));
        workspace->applications.push_back(app(99));  // this program
        RunningApplication panel = app(50);
        panel.isRegular = false;
        workspace->applications.push_back(panel);
        RunningApplication files = app(60, "org.gnome.Nautilus");
        files.icon = QImage();
        files.localizedName.reset();
        files.bundlePath = "/usr/share/applications/org.gnome.Nautilus.desktop";
        workspace->applications.push_back(files);

        // Must come after the workspace is filled: the first test reads the list with no refresh,
        // so the store has already taken it from the workspace by the time build() returns.
        build();
    }

    static RunningApplication app(int32_t pid, std::string bundle = {}) {
        RunningApplication a;
        a.processIdentifier = pid;
        // An empty bundle gives "app" plus the pid, e.g. app(20) is "app20". Each app gets a white
        // 8x8 icon, so only the file manager needs the icon fallback.
        a.bundleIdentifier = bundle.empty() ? "app" + std::to_string(pid) : bundle;
        a.localizedName = "App " + std::to_string(pid);
        a.icon = QImage(8, 8, QImage::Format_ARGB32);
        a.icon.fill(Qt::white);
        return a;
    }

    std::vector<int32_t> order() const {
        std::vector<int32_t> ids;
        for (const auto& item : store->applications().runningApps()) ids.push_back(item.id);
        return ids;
    }

    // Sets frontmost before emitting, so a refresh triggered by the notification sees the same app
    // in front.
    void activate(int32_t pid) {
        workspace->frontmost = pid;
        workspace->emitActivated(pid);
        QCoreApplication::processEvents();  // notifications are handled in a task of their own
    }

    void set(auto edit) { store->settingsStore().updateSettings(edit); }
};

// 99 (this program) and 50 (not regular) are left out. 60 has no localized name and no icon, so
// its name falls back (here to "App") and its icon is the one the workspace returns for its bundle
// path.
TEST_F(RunningAppsTest, ListsRegularAppsOtherThanThisOneInPlatformOrderWithFallbacks) {
    EXPECT_EQ(order(), (std::vector<int32_t>{10, 20, 30, 40, 60}));
    const RunningAppItem& files = store->applications().runningApps().back();
    EXPECT_EQ(files.name, "App");
    EXPECT_EQ(files.icon, workspace->fileIcon);
    EXPECT_EQ(workspace->iconRequests.back(), "/usr/share/applications/org.gnome.Nautilus.desktop");
    EXPECT_FALSE(files.isActive);
}

// Frontmost 30 leads and the rest keep platform order. Activating 20, 40 and 10 puts the latest
// first (10, 40, 20), then 30, then 60, which was never activated. The second activation of 10
// changes nothing.
TEST_F(RunningAppsTest, RecencyOrderFollowsActivations) {
    workspace->frontmost = 30;
    store->applications().refreshRunningApps();
    EXPECT_EQ(order(), (std::vector<int32_t>{30, 10, 20, 40, 60})) << "only the frontmost one moves at first";
    EXPECT_TRUE(store->applications().runningApps().front().isActive);

    activate(20);
    activate(40);
    activate(10);
    activate(10);
    EXPECT_EQ(order(), (std::vector<int32_t>{10, 40, 20, 30, 60}));

    // A quitting application disappears; a notification without an application still refreshes.
    std::erase_if(workspace->applications, [](const RunningApplication& a) { return a.processIdentifier == 40; });
    // A termination with no application still refreshes and drops 40. When 40 launches again it
    // goes last, so its earlier activation is not remembered.
    workspace->emitTerminated(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(order(), (std::vector<int32_t>{10, 20, 30, 60}));
    workspace->applications.push_back(app(40));
    workspace->emitLaunched(40);
    QCoreApplication::processEvents();
    EXPECT_EQ(order(), (std::vector<int32_t>{10, 20, 30, 60, 40})) << "back, as never activated";
}

// With the file manager excluded, 60 goes even while frontmost and no item is marked active;
// frontmostOnly then shows the first listed app, 10. The request counter is reset just before the
// refresh, so the check counts only that one rebuild.
TEST_F(RunningAppsTest, FileManagerLeftOutOnRequestEvenWhenFrontmost) {
    activate(60);
    EXPECT_EQ(order().front(), 60);
    set([](QuotaSettings& s) {
        s.excludeFinderInBar = true;
        s.runningAppsMode = RunningAppsMode::frontmostOnly;
    });
    workspace->fileManagerRequests = 0;
    store->applications().refreshRunningApps();
    EXPECT_EQ(order(), (std::vector<int32_t>{10, 20, 30, 40}));
    EXPECT_EQ(workspace->fileManagerRequests, 1) << "looked up once per rebuild, not once per application";
    EXPECT_TRUE(std::none_of(store->applications().runningApps().begin(), store->applications().runningApps().end(),
                             [](const RunningAppItem& i) { return i.isActive; }));
    ASSERT_EQ(store->applications().visibleBarApps().size(), 1u);
    EXPECT_EQ(store->applications().visibleBarApps().front().id, 10) << "the first listed stands in for the frontmost";
}

// Only the exclusion setting triggers a rebuild: two toggles give two runningAppsChanged signals,
// and changing maxRunningAppsInBar adds none. Re-including 60 puts it first again, as it was the
// last app activated.
TEST_F(RunningAppsTest, FileManagerSwitchRebuildsTheListAtOnce) {
    activate(60);
    int rebuilds = 0;
    QObject::connect(&store->applications(), &RunningAppsTracker::runningAppsChanged, [&] { ++rebuilds; });
    set([](QuotaSettings& s) { s.excludeFinderInBar = true; });
    EXPECT_EQ(order(), (std::vector<int32_t>{10, 20, 30, 40})) << "no desktop event needed";
    EXPECT_EQ(rebuilds, 1);
    set([](QuotaSettings& s) { s.excludeFinderInBar = false; });
    EXPECT_EQ(order(), (std::vector<int32_t>{60, 10, 20, 30, 40})) << "back in its place";
    // Other settings leave the list alone: what the bar shows of it is read as it is drawn.
    set([](QuotaSettings& s) { s.maxRunningAppsInBar = 2; });
    EXPECT_EQ(rebuilds, 2);
}

// With 30 activated the list is 30, 10, 20, 40, 60. A max of 4 cuts it to four, 8 shows all five
// and 0 shows none. frontmostOnly shows just 30, and hiding the bar shows none whatever the max.
TEST_F(RunningAppsTest, VisibleBarApps) {
    activate(30);
    const struct {
        bool show;
        RunningAppsMode mode;
        int64_t max;
        std::vector<int32_t> visible;
    } cases[] = {
        {true, RunningAppsMode::recentActive, 4, {30, 10, 20, 40}},
        {true, RunningAppsMode::recentActive, 8, {30, 10, 20, 40, 60}},
        {true, RunningAppsMode::recentActive, 0, {}},
        {true, RunningAppsMode::frontmostOnly, 4, {30}},
        {false, RunningAppsMode::recentActive, 4, {}},
    };
    for (const auto& c : cases) {
        set([&](QuotaSettings& s) {
            s.showRunningAppsInBar = c.show;
            s.runningAppsMode = c.mode;
            s.maxRunningAppsInBar = c.max;
        });
        std::vector<int32_t> ids;
        for (const auto& item : store->applications().visibleBarApps()) ids.push_back(item.id);
        EXPECT_EQ(ids, c.visible) << c.max;
    }
}

TEST_F(RunningAppsTest, ActivateAppAsksTheDesktop) {
    // Index 2 of 10, 20, 30, 40, 60 is 30, so the workspace must receive exactly that pid.
    store->applications().activateApp(store->applications().runningApps()[2]);
    EXPECT_EQ(workspace->activations, (std::vector<int32_t>{30}));
}

}  // namespace
}  // namespace halvorn
