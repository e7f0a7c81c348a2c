/*
 * Checks ManagerWindowController. The console window is created on the first showWindow after
 * attach, reused by every later call, and on close either hidden or minimised according to the
 * attached store's settings. The close is handled only once the event loop runs, so every close is
 * followed by processEvents before the activation policy is read.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>

#include "ManagerWindowController.h"
#include "console/ManagerWindowView.h"
#include "views/console/ConsoleFixture.h"

namespace halvorn {
namespace {

using Policy = ManagerWindowController::ActivationPolicy;

class ControllerTest : public ::testing::Test {
protected:
    // The fixture's store must exist before attach, so build comes first.
    void attach() {
        fixture.build();
        controller.attach(*fixture.store);
    }
    void closeWindow() {
        controller.window()->close();
        QCoreApplication::processEvents();  // the close rule runs after the close
    }

    testing::ConsoleFixture fixture;
    ManagerWindowController controller;
};

TEST_F(ControllerTest, FirstShowCreatesTheWindowAndLaterShowsBringBackTheSameOne) {
    attach();
    EXPECT_EQ(controller.window(), nullptr);
    controller.showWindow();
    QWidget* window = controller.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Halvorn 控制台"));
    // Opens at 760 by 520 and cannot be shrunk below 720 by 480.
    EXPECT_EQ(window->size(), QSize(760, 520));
    EXPECT_EQ(window->minimumSize(), QSize(720, 480));
    EXPECT_TRUE(window->isVisible());

    controller.showWindow();
    EXPECT_EQ(controller.window(), window);
    // windowsCreated counts constructions, so 1 shows that the second call reused the window.
    EXPECT_EQ(controller.windowsCreated(), 1);

    // Closing only hides it; the next request brings the same window back.
    closeWindow();
    EXPECT_FALSE(window->isVisible());
    controller.showWindow();
    EXPECT_EQ(controller.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(controller.windowsCreated(), 1);
}

TEST_F(ControllerTest, CloseRule) {
    struct Case {
        bool statusItem;
        bool capsule;
        bool hideWhenClosed;
        Policy afterClose;  // accessory: hidden; regular: minimised, its taskbar entry kept
    };
    // In these cases the policy becomes accessory only when hideWhenClosed is on and the status
    // item or the capsule is shown; every other combination stays regular.
    const Case cases[] = {
        {true, false, true, Policy::accessory}, {true, false, false, Policy::regular},
        {false, true, true, Policy::accessory}, {false, false, true, Policy::regular},
        {false, false, false, Policy::regular}, {true, true, false, Policy::regular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.statusItem << c.capsule << c.hideWhenClosed);
        // A fresh fixture and controller for each case, so each starts from its own settings with
        // no window yet.
        testing::ConsoleFixture local;
        local.initialSettings.isStatusBarEnabled = c.statusItem;
        local.initialSettings.showFloatingHUD = c.capsule;
        local.initialSettings.hideDockWhenClosed = c.hideWhenClosed;
        local.build();
        ManagerWindowController subject;
        subject.attach(*local.store);
        subject.showWindow();
        EXPECT_EQ(subject.activationPolicy(), Policy::regular);
        QWidget* window = subject.window();
        window->close();
        EXPECT_EQ(subject.activationPolicy(), Policy::regular);  // not before the close is done
        QCoreApplication::processEvents();
        EXPECT_EQ(subject.activationPolicy(), c.afterClose);
        const bool hidden = c.afterClose == Policy::accessory;
        EXPECT_EQ(window->isVisible(), !hidden) << "a minimised window keeps its taskbar entry";
        // Regular after a close means minimised and still visible; accessory means hidden and not
        // minimised.
        EXPECT_EQ(window->isMinimized(), !hidden);
        // Whichever way it was closed, showWindow brings back regular and un-minimises the same
        // window.
        subject.showWindow();
        EXPECT_EQ(subject.activationPolicy(), Policy::regular);
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isMinimized()) << "shown again, restored";
        EXPECT_EQ(subject.windowsCreated(), 1);
    }
}

TEST_F(ControllerTest, ShowWindowWithoutAStoreDoesNothing) {
    attach();
    controller.showWindow();
    closeWindow();
    ASSERT_EQ(controller.activationPolicy(), Policy::accessory);
    // The store is dropped after the window exists; a later showWindow then leaves both the hidden
    // window and the policy as they were.
    fixture.store.reset();
    controller.showWindow();
    EXPECT_EQ(controller.activationPolicy(), Policy::accessory);
    EXPECT_FALSE(controller.window()->isVisible());

    // Never attached, so showWindow creates no window.
    ManagerWindowController unattached;
    unattached.showWindow();
    EXPECT_EQ(unattached.window(), nullptr);
}

TEST_F(ControllerTest, ResetPositionReachesWhoeverOwnsTheCapsule) {
    attach();
    int resets = 0;
    controller.resetCapsulePosition = [&resets] { ++resets; };
    QuotaSettings next = fixture.store->settings();
    // The capsule is switched on in settings before the window is shown. The reset button is then
    // found by its object name and must call resetCapsulePosition exactly once.
    next.showFloatingHUD = true;
    fixture.store->settingsStore().setSettings(next);
    controller.showWindow();
    auto* button = controller.window()->findChild<QAbstractButton*>(QStringLiteral("resetPositionButton"));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(resets, 1);
}

}  // namespace
}  // namespace halvorn
