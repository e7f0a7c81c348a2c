/*
 * Tests FloatingHUDController, which creates, shows and places the floating capsule window. It
 * runs against fake screens, fake window support, and a store built by StoreHarness. Each test
 * calls launch to seed the settings, build the store, attach the controller and route render-state
 * changes to sync. Settings edits then reach the controller once events are processed. The checks
 * cover lazy window creation and hiding, placement from a saved top-right anchor that only a user
 * drag writes, clamping onto connected screens, growth that keeps the corner, the window's mask
 * and flags, and monitoring when the capsule is the only view.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "FloatingHUDController.h"
#include "FloatingHUDPanel.h"
#include "StoreHarness.h"
#include "capsule/FloatingHUDView.h"
#include "components/TextLine.h"
#include "fake/FakePanelWindowSupport.h"
#include "fake/FakeScreens.h"

namespace halvorn {
namespace {

using Controller = FloatingHUDController;

// A 1920 x 1080 primary screen with a 30-high panel at the top; a second screen to its right.
const QRect primaryGeometry(0, 0, 1920, 1080);
// ScreenRect y counts upward from the bottom. For example, a 54-high window at toolkit y 40 on the
// 1080-high screen has frame y 1080 - 40 - 54 = 986. The main usable area therefore tops out at
// 1050, below the 30-high panel.
const ScreenRect mainArea{0, 0, 1920, 1050};
const ScreenRect sideArea{1920, 56, 1280, 1024};

class FloatingHUDControllerTest : public ::testing::Test, protected testing::StoreHarness {
protected:
    // Raw pointers to the fakes are kept before ownership moves into the controller, and they stay
    // valid while the controller lives. Looping tests call SetUp again after controller.reset()
    // and resetParts(), so each case gets fresh fakes.
    void SetUp() override {
        auto fakeScreens = std::make_unique<FakeScreens>(ScreenArrangement{{mainArea, sideArea}, 0}, primaryGeometry);
        auto fakeSupport = std::make_unique<FakePanelWindowSupport>();
        screens = fakeScreens.get();
        support = fakeSupport.get();
        controller = std::make_unique<Controller>(std::move(fakeScreens), std::move(fakeSupport));
    }

    // The store with the capsule on (and the given changes), attached as at launch.
    void launch(const std::function<void(QuotaSettings&)>& change = {}) {
        QuotaSettings settings;
        settings.showFloatingHUD = true;
        settings.showRunningAppsInBar = false;
        if (change) change(settings);
        // The settings are written to userDefaults before build so the store reads them when it is
        // built. onRenderStateChanged is set after attach so later state changes call sync.
        userDefaults->values[std::string(SettingsStore::settingsKey)] = settingsJSON(settings);
        build();
        controller->attach(*store);
        store->onRenderStateChanged = [this] { controller->sync(); };
    }

    static std::string settingsJSON(const QuotaSettings& settings) { return encodeSettingsDocument(settings); }

    // processEvents lets queued settings notifications reach the controller before the test
    // asserts on the panel.
    void change(const std::function<void(QuotaSettings&)>& edit) {
        store->settingsStore().updateSettings(edit);
        QCoreApplication::processEvents();
    }

    ScreenRect frame() const { return controller->panelFrame().value_or(ScreenRect{}); }
    // Returns a point only when both keys exist, in y-up coordinates like frame().
    std::optional<ScreenPoint> savedKeys() const {
        const auto x = userDefaults->value(Controller::anchorXKey);
        const auto y = userDefaults->value(Controller::anchorYKey);
        if (!x || !y) return std::nullopt;
        return ScreenPoint{x->get<double>(), y->get<double>()};
    }

    // A drag as the user makes it: a button held while the window moves.
    void drag(QPoint topLeft) {
        // The button flag is set before the move so the move counts as a user drag, and it is
        // cleared only after the events are processed.
        support->mouseButtonPressed = true;
        controller->panel()->move(topLeft);
        QCoreApplication::processEvents();
        support->mouseButtonPressed = false;
        QCoreApplication::processEvents();
    }

    FakeScreens* screens = nullptr;
    FakePanelWindowSupport* support = nullptr;
    std::unique_ptr<Controller> controller;
};

// Default corner: 1920 - 16 = 1904 and 1050 - 10 = 1040, so the frame x is 1904 - 222 = 1682 and
// the frame y is 1040 - 54 = 986.
TEST_F(FloatingHUDControllerTest, FirstLaunchSitsNearTheTopRightOfTheMainScreen) {
    launch();
    ASSERT_NE(controller->panel(), nullptr);
    EXPECT_TRUE(controller->panel()->isVisible());
    // 28 + 24 + 42 + 84 + 44 = 222 wide; corner 16 left of and 10 below the usable area's.
    EXPECT_EQ(frame(), (ScreenRect{1904 - 222, 1040 - 54, 222, 54}));
    EXPECT_EQ(controller->panel()->geometry(), QRect(1682, 40, 222, 54)) << "40 = 30 of panel + 10";
    EXPECT_EQ(controller->lastWidthKey(), "222x54");
    EXPECT_FALSE(savedKeys()) << "a placement by the program is not saved";
    EXPECT_EQ(support->preparations, 1);
}

// preparations counts 2 for the two showings, because the panel was kept hidden in between rather
// than recreated.
TEST_F(FloatingHUDControllerTest, HiddenWhileTheSettingIsOff) {
    launch([](QuotaSettings& s) { s.showFloatingHUD = false; });
    EXPECT_EQ(controller->panel(), nullptr) << "no window until it is first needed";
    change([](QuotaSettings& s) { s.showFloatingHUD = true; });
    ASSERT_NE(controller->panel(), nullptr);
    drag({500, 300});
    change([](QuotaSettings& s) { s.showFloatingHUD = false; });
    EXPECT_FALSE(controller->panel()->isVisible()) << "hidden, the window is kept";
    change([](QuotaSettings& s) { s.showFloatingHUD = true; });
    EXPECT_TRUE(controller->panel()->isVisible());
    EXPECT_EQ(controller->panel()->pos(), QPoint(500, 300)) << "shown again where it was";
    EXPECT_EQ(support->preparations, 2) << "the desktop hints are given again on every showing";
}

TEST_F(FloatingHUDControllerTest, SavedAnchorNeedsBothKeys) {
    struct Case {
        std::string name;
        std::optional<double> x, y;
        ScreenRect expected;
    };
    // A saved anchor is the top-right corner, so (1000, 700) gives frame x 778 and frame y 646. A
    // corner off every screen is pulled inside the main area with a 6 margin: x 6 for the left
    // edge, right edge 1914 with x 1692, and y 6.
    const std::vector<Case> cases = {
        {"both", 1000, 700, {778, 646, 222, 54}},
        {"x alone", 1000, std::nullopt, {1682, 986, 222, 54}},
        {"y alone", std::nullopt, 700, {1682, 986, 222, 54}},
        {"none", std::nullopt, std::nullopt, {1682, 986, 222, 54}},
        {"on a disconnected screen: onto the main one", -900, 700, {6, 646, 222, 54}},
        {"below every screen", 3000, -400, {1692, 6, 222, 54}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs again per case, replacing the fakes and the controller so earlier keys cannot
        // leak between cases.
        SetUp();
        if (c.x) userDefaults->values[Controller::anchorXKey] = *c.x;
        if (c.y) userDefaults->values[Controller::anchorYKey] = *c.y;
        launch();
        EXPECT_EQ(frame(), c.expected);
        controller.reset();
        resetParts();
    }
}

// A toolkit top-left of (400, 200) with width 222 saves x 400 + 222 = 622 and y 1080 - 200 = 880.
TEST_F(FloatingHUDControllerTest, DragSavesTheCornerAndSyncKeepsIt) {
    launch();
    drag({400, 200});  // top-left in toolkit coordinates: y 200 from the top of a 1080 screen
    EXPECT_EQ(savedKeys(), (ScreenPoint{622, 880}));
    // Later publications of state with the same size leave it there.
    store->refreshSystemMetrics();
    finishWork();
    controller->sync();
    EXPECT_EQ(controller->panel()->pos(), QPoint(400, 200));

    // A move made by the program, no button held, is not remembered.
    controller->panel()->move(QPoint(10, 10));
    QCoreApplication::processEvents();
    EXPECT_EQ(savedKeys(), (ScreenPoint{622, 880}));
}

TEST_F(FloatingHUDControllerTest, GrowingKeepsTheTopRightCorner) {
    launch([](QuotaSettings& s) { s.showResourcesInBar = false; });
    // This change makes the capsule grow while its top-right corner, maxX and maxY, stays where
    // the drag left it.
    EXPECT_EQ(frame().width, 180) << "138, raised to the minimum";
    drag({900, 500});
    const ScreenRect dragged = frame();
    change([](QuotaSettings& s) { s.quotaBarFormat = QuotaBarFormat::both; });  // 180 -> 184
    change([](QuotaSettings& s) { s.showResourcesInBar = true; });              // + 84
    EXPECT_EQ(frame().width, 268);
    EXPECT_EQ(frame().maxX(), dragged.maxX());
    EXPECT_EQ(frame().maxY(), dragged.maxY());
    EXPECT_EQ(controller->lastWidthKey(), "268x54");
}

// Anchor (3100, 900) gives frame x 2878 and y 846 on the side screen. After that screen is
// unplugged, x is clamped to 1920 - 6 - 222 = 1692 and y is kept.
TEST_F(FloatingHUDControllerTest, ScreenChangePlacesItAgain) {
    userDefaults->values[Controller::anchorXKey] = 3100.0;
    userDefaults->values[Controller::anchorYKey] = 900.0;
    launch();
    EXPECT_EQ(frame(), (ScreenRect{2878, 846, 222, 54})) << "on the second screen";
    screens->setArrangement({{mainArea}, 0});  // the second screen is unplugged
    QCoreApplication::processEvents();
    EXPECT_EQ(frame(), (ScreenRect{1692, 846, 222, 54})) << "pulled onto the main screen";
    EXPECT_EQ(savedKeys(), (ScreenPoint{3100, 900})) << "the saved corner stays for when it returns";
}

// Reset places the capsule at the default corner and writes it, (1904, 1040), as the saved keys.
TEST_F(FloatingHUDControllerTest, ResetWritesTheDefaultCorner) {
    launch();
    drag({300, 600});
    controller->resetPositionToDefault();
    EXPECT_EQ(frame(), (ScreenRect{1682, 986, 222, 54}));
    EXPECT_EQ(savedKeys(), (ScreenPoint{1904, 1040}));

    // Hidden: the keys are forgotten and nothing is written.
    change([](QuotaSettings& s) { s.showFloatingHUD = false; });
    controller->resetPositionToDefault();
    EXPECT_FALSE(savedKeys());
}

// Each compositing mode gets fresh fakes. Translucency and an opaque content background are
// opposite choices, and the mask follows the rounded capsule in both modes.
TEST_F(FloatingHUDControllerTest, WindowTakesTheCapsulesShape) {
    for (bool compositing : {true, false}) {
        SCOPED_TRACE(compositing);
        SetUp();
        support->compositing = compositing;
        launch();
        FloatingHUDPanel* panel = controller->panel();
        EXPECT_EQ(panel->testAttribute(Qt::WA_TranslucentBackground), compositing);
        EXPECT_EQ(panel->content()->opaqueBackground(), !compositing);
        // Cut to the capsule either way: some compositors take any window for opaque.
        const QRect capsule = panel->content()->capsuleRect();
        EXPECT_TRUE(panel->mask().contains(capsule.center()));
        EXPECT_FALSE(panel->mask().contains(QPoint(2, 2)));
        EXPECT_FALSE(panel->mask().contains(capsule.topLeft())) << "rounded ends";
        EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        EXPECT_TRUE(panel->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
        controller.reset();
        resetParts();
    }
}

// With the status bar off, the capsule alone keeps monitoring running. A CPU value of 0.42 is
// shown as "C 42%". Hiding the capsule stops monitoring.
TEST_F(FloatingHUDControllerTest, CapsuleAloneKeepsMonitoringAndUpdating) {
    launch([](QuotaSettings& s) { s.isStatusBarEnabled = false; });
    store->startIfNeeded();
    EXPECT_TRUE(store->isMonitoringActive());
    metrics = SystemMetrics::make(now, 0.42, 10, 100);
    refresh();
    EXPECT_EQ(controller->panel()->content()->cpuText()->text(), QStringLiteral("C 42%"));

    // The quick menu's item flips the setting; the capsule follows.
    change([](QuotaSettings& s) { s.showFloatingHUD = false; });
    EXPECT_FALSE(controller->panel()->isVisible());
    EXPECT_FALSE(store->isMonitoringActive()) << "nothing left to show";
}

// Before attach there is no store, so sync and reset do nothing and no panel is created.
TEST_F(FloatingHUDControllerTest, NothingWithoutAStore) {
    controller->sync();
    controller->resetPositionToDefault();
    EXPECT_EQ(controller->panel(), nullptr);
}

}  // namespace
}  // namespace halvorn
