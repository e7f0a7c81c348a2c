#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include <QSignalSpy>
#include <QTest>

#include "WaitUntil.h"

#include "AppStateStore.h"
#include "StoreHarness.h"
#include "X11DesktopTest.h"
#include "x11/X11Workspace.h"

namespace halvorn {
namespace {

// The store's running applications over the real X11 workspace, on the suite's private X server
// with three small clients. Scanning and sampling are fakes that never run: only the desktop is
// real here.
class X11StoreTest : public testing::X11DesktopTest {
protected:
    void makeStore(std::unique_ptr<Workspace> workspace) {
        harness.parts.workspace = std::move(workspace);
        store = &harness.build();
    }

    std::vector<int32_t> order() const {
        std::vector<int32_t> ids;
        for (const auto& item : store->applications().runningApps()) ids.push_back(item.id);
        return ids;
    }

    const RunningAppItem* item(int32_t pid) const {
        const auto& apps = store->applications().runningApps();
        const auto it = std::find_if(apps.begin(), apps.end(), [&](const auto& app) { return app.id == pid; });
        return it == apps.end() ? nullptr : &*it;
    }

    // Activates through the store and waits for the notification that follows to reorder the list.
    void activate(int32_t pid, const std::vector<int32_t>& expected) {
        const RunningAppItem* target = item(pid);
        ASSERT_NE(target, nullptr) << pid << " is not listed";
        QSignalSpy changed(&store->applications(), &RunningAppsTracker::runningAppsChanged);
        store->applications().activateApp(*target);
        EXPECT_TRUE(testing::waitUntil([&] { return !changed.isEmpty() && order() == expected; }))
            << "after activating " << pid << " the order is " << ::testing::PrintToString(order());
        ASSERT_FALSE(store->applications().runningApps().empty());
        for (const auto& app : store->applications().runningApps()) EXPECT_EQ(app.isActive, app.id == pid) << app.id;
    }

    testing::StoreHarness harness;
    AppStateStore* store = nullptr;
};

TEST_F(X11StoreTest, ListsFrontmostFirstThenMostRecentlyActivatedAndDropsQuitApplications) {
    const pid_t alpha = startClient("HalvornAlpha");
    const pid_t beta = startClient("HalvornBeta");
    const pid_t gamma = startClient("HalvornGamma");

    // Beta in front before the store starts: it leads, the others keep the desktop's order.
    auto workspace = makeX11Workspace();
    ASSERT_TRUE(workspace->activate(beta));
    ASSERT_TRUE(testing::waitUntil([&] { return workspace->frontmostProcessIdentifier() == beta; }));
    makeStore(std::move(workspace));
    // The window manager may still be settling the focus it gave the clients as they mapped: the
    // list follows its notifications there.
    ASSERT_TRUE(testing::waitUntil([&] {
        return order() == std::vector<int32_t>{beta, alpha, gamma};
    })) << ::testing::PrintToString(order());
    EXPECT_TRUE(item(beta)->isActive);
    EXPECT_EQ(item(alpha)->name, "HalvornAlpha");
    EXPECT_EQ(item(alpha)->bundleID, "HalvornAlpha");
    EXPECT_FALSE(item(alpha)->icon.isNull());
    EXPECT_EQ(item(::getpid()), nullptr) << "this program is never listed";

    // Most recently activated first, then the earlier ones in the order they were used.
    ASSERT_NO_FATAL_FAILURE(activate(gamma, {gamma, beta, alpha}));
    ASSERT_NO_FATAL_FAILURE(activate(alpha, {alpha, gamma, beta}));

    QSignalSpy changed(&store->applications(), &RunningAppsTracker::runningAppsChanged);
    stopClient(gamma);
    EXPECT_TRUE(testing::waitUntil([&] {
        return !changed.isEmpty() && order() == std::vector<int32_t>{alpha, beta};
    })) << ::testing::PrintToString(order());
}

}  // namespace
}  // namespace halvorn
