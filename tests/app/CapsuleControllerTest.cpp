#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include "CapsuleController.h"
#include "CapsuleWindow.h"
#include "StoreHarness.h"
#include "WaitUntil.h"
#include "capsule/CapsuleView.h"
#include "components/TextLine.h"
#include "fake/FakeCapsuleWindowSupport.h"
#include "fake/FakeScreens.h"

namespace halvorn {
namespace {

using Controller = CapsuleController;

// A 1920 x 1080 primary screen with a 30-high panel at the top; a second screen to its right.
const QRect primaryGeometry(0, 0, 1920, 1080);
const ScreenRect mainArea{0, 0, 1920, 1050};
const ScreenRect sideArea{1920, 56, 1280, 1024};

class CapsuleControllerTest : public ::testing::Test, protected testing::StoreHarness {
protected:
    void SetUp() override {
        auto fakeScreens = std::make_unique<FakeScreens>(ScreenArrangement{{mainArea, sideArea}, 0}, primaryGeometry);
        auto fakeSupport = std::make_unique<FakeCapsuleWindowSupport>();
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
        userDefaults->values[std::string(SettingsStore::settingsKey)] = settingsJSON(settings);
        build();
        controller->attach(*store);
        store->onRenderStateChanged = [this] { controller->sync(); };
    }

    static std::string settingsJSON(const QuotaSettings& settings) { return encodeSettingsDocument(settings); }

    void change(const std::function<void(QuotaSettings&)>& edit) {
        store->settingsStore().updateSettings(edit);
        QCoreApplication::processEvents();
    }

    ScreenRect frame() const { return controller->capsuleFrame().value_or(ScreenRect{}); }
    std::optional<ScreenPoint> savedKeys() const {
        const auto x = userDefaults->value(Controller::anchorXKey);
        const auto y = userDefaults->value(Controller::anchorYKey);
        if (!x || !y) return std::nullopt;
        return ScreenPoint{x->get<double>(), y->get<double>()};
    }

    // A drag as the user makes it on the capsule, which follows the pointer: pressed on the
    // background, moved through `steps` to `topLeft`, released. Nothing is saved before the release.
    void drag(QPoint topLeft, int steps = 3) {
        CapsuleWindow* window = controller->window();
        const QPoint grip(40, 27);
        const QPoint start = window->geometry().topLeft();
        before = savedKeys();
        support->mouseButtonPressed = true;
        send(QEvent::MouseButtonPress, start + grip, Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= steps; ++step) {
            send(QEvent::MouseMove, start + (topLeft - start) * step / steps + grip, Qt::NoButton, Qt::LeftButton);
            QCoreApplication::processEvents();
            EXPECT_EQ(savedKeys(), before) << "nothing is saved during the drag";
        }
        support->mouseButtonPressed = false;
        send(QEvent::MouseButtonRelease, topLeft + grip, Qt::LeftButton, Qt::NoButton);
        QCoreApplication::processEvents();
    }
    void send(QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons) {
        CapsuleWindow* window = controller->window();
        const QPointF local = global - window->geometry().topLeft();
        QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &event);
    }
    // A move the window manager makes for the user, the button held all along and released at
    // the end; saved once the controller sees the button up.
    void windowManagerDrag(const std::vector<QPoint>& places) {
        before = savedKeys();
        support->mouseButtonPressed = true;
        for (QPoint place : places) {
            controller->window()->move(place);
            QCoreApplication::processEvents();
            EXPECT_EQ(savedKeys(), before) << "nothing is saved while the button is held";
        }
        support->mouseButtonPressed = false;
    }
    // Runs the event loop for a few of the controller's looks at the button.
    static void settle() {
        testing::waitUntil([] { return false; },
                           std::chrono::milliseconds(3 * Controller::windowManagerMoveTickMilliseconds));
    }
    bool waitForSave(ScreenPoint expected) {
        return testing::waitUntil([&] { return savedKeys() == expected; }, std::chrono::seconds(10));
    }

    FakeScreens* screens = nullptr;
    FakeCapsuleWindowSupport* support = nullptr;
    std::unique_ptr<Controller> controller;
    std::optional<ScreenPoint> before;  // the saved corner as a drag starts
};

TEST_F(CapsuleControllerTest, FirstLaunchSitsNearTheTopRightOfTheMainScreen) {
    launch();
    ASSERT_NE(controller->window(), nullptr);
    EXPECT_TRUE(controller->window()->isVisible());
    // 28 + 24 + 42 + 84 + 44 = 222 wide; corner 16 left of and 10 below the usable area's.
    EXPECT_EQ(frame(), (ScreenRect{1904 - 222, 1040 - 54, 222, 54}));
    EXPECT_EQ(controller->window()->geometry(), QRect(1682, 40, 222, 54)) << "40 = 30 of panel + 10";
    EXPECT_EQ(controller->lastWidthKey(), "222x54");
    EXPECT_FALSE(savedKeys()) << "a placement by the program is not saved";
    EXPECT_EQ(support->preparations, 1);
}

TEST_F(CapsuleControllerTest, HiddenWhileTheSettingIsOff) {
    launch([](QuotaSettings& s) { s.showFloatingHUD = false; });
    EXPECT_EQ(controller->window(), nullptr) << "no window until it is first needed";
    change([](QuotaSettings& s) { s.showFloatingHUD = true; });
    ASSERT_NE(controller->window(), nullptr);
    drag({500, 300});
    change([](QuotaSettings& s) { s.showFloatingHUD = false; });
    EXPECT_FALSE(controller->window()->isVisible()) << "hidden, the window is kept";
    change([](QuotaSettings& s) { s.showFloatingHUD = true; });
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_EQ(controller->window()->pos(), QPoint(500, 300)) << "shown again where it was";
    EXPECT_EQ(support->preparations, 2) << "the desktop hints are given again on every showing";
}

TEST_F(CapsuleControllerTest, SavedAnchorNeedsBothKeys) {
    struct Case {
        std::string name;
        std::optional<double> x, y;
        ScreenRect expected;
    };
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
        SetUp();
        if (c.x) userDefaults->values[Controller::anchorXKey] = *c.x;
        if (c.y) userDefaults->values[Controller::anchorYKey] = *c.y;
        launch();
        EXPECT_EQ(frame(), c.expected);
        controller.reset();
        resetParts();
    }
}

TEST_F(CapsuleControllerTest, DragSavesTheCornerAndSyncKeepsIt) {
    launch();
    drag({400, 200});  // top-left in toolkit coordinates: y 200 from the top of a 1080 screen
    EXPECT_EQ(savedKeys(), (ScreenPoint{622, 880}));
    // Later publications of state with the same size leave it there.
    store->refreshSystemMetrics();
    finishWork();
    controller->sync();
    EXPECT_EQ(controller->window()->pos(), QPoint(400, 200));

    // A move made by the program, no button held, is not remembered.
    controller->window()->move(QPoint(10, 10));
    QCoreApplication::processEvents();
    EXPECT_EQ(savedKeys(), (ScreenPoint{622, 880}));
}

TEST_F(CapsuleControllerTest, AClickIsNoDrag) {
    launch();
    const QPoint at = controller->window()->geometry().topLeft();
    drag(at, 1);
    EXPECT_FALSE(savedKeys());
}

// The console's icon size slider resizes the capsule while its button is held: the capsule
// grows to the left, which is no move of the user's.
TEST_F(CapsuleControllerTest, MovesWhileAButtonIsHeldElsewhereAreNotSaved) {
    launch();
    const ScreenRect placed = frame();
    support->mouseButtonPressed = true;
    for (double size : {17.0, 19.0, 22.0}) {
        change([size](QuotaSettings& s) { s.iconSize = size; });
    }
    EXPECT_EQ(frame().width, placed.width + 6) << "22 instead of 16";
    EXPECT_EQ(frame().maxX(), placed.maxX());
    support->mouseButtonPressed = false;
    settle();
    EXPECT_FALSE(savedKeys());
}

// A corner saved on a screen that is unplugged now: the capsule is shown pulled onto the main
// screen, and resizing it keeps the saved corner for when the screen returns.
TEST_F(CapsuleControllerTest, ResizingAPulledCapsuleKeepsTheSavedCorner) {
    userDefaults->values[Controller::anchorXKey] = 3100.0;
    userDefaults->values[Controller::anchorYKey] = 900.0;
    launch();
    screens->setArrangement({{mainArea}, 0});
    QCoreApplication::processEvents();
    support->mouseButtonPressed = true;
    change([](QuotaSettings& s) { s.iconSize = 20; });
    support->mouseButtonPressed = false;
    settle();
    EXPECT_EQ(savedKeys(), (ScreenPoint{3100, 900}));
}

TEST_F(CapsuleControllerTest, WindowManagerMoveIsSavedOnceTheButtonIsUp) {
    launch();
    windowManagerDrag({{1500, 100}, {1200, 300}, {1000, 400}});
    EXPECT_TRUE(waitForSave(ScreenPoint{1222, 680})) << "1000 + 222, 1080 - 400";
    // Its last report, arriving after the release, is no new move.
    controller->window()->move(QPoint(1000, 400));
    settle();
    EXPECT_EQ(savedKeys(), (ScreenPoint{1222, 680}));
}

// Some window managers (openbox) report where they moved the window only after the release;
// the pointer is then still on the capsule it dragged.
TEST_F(CapsuleControllerTest, WindowManagerMoveReportedAfterTheReleaseIsSaved) {
    launch();
    support->pointer = QPoint(900, 330);
    controller->window()->move(QPoint(800, 300));
    EXPECT_TRUE(waitForSave(ScreenPoint{1022, 780}));

    // A move elsewhere with the pointer away from it and no button held is not the user's.
    support->pointer = QPoint(10, 1000);
    controller->window()->move(QPoint(300, 600));
    settle();
    EXPECT_EQ(savedKeys(), (ScreenPoint{1022, 780}));
}

TEST_F(CapsuleControllerTest, GrowingKeepsTheTopRightCorner) {
    launch([](QuotaSettings& s) { s.showResourcesInBar = false; });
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

TEST_F(CapsuleControllerTest, ScreenChangePlacesItAgain) {
    userDefaults->values[Controller::anchorXKey] = 3100.0;
    userDefaults->values[Controller::anchorYKey] = 900.0;
    launch();
    EXPECT_EQ(frame(), (ScreenRect{2878, 846, 222, 54})) << "on the second screen";
    screens->setArrangement({{mainArea}, 0});  // the second screen is unplugged
    QCoreApplication::processEvents();
    EXPECT_EQ(frame(), (ScreenRect{1692, 846, 222, 54})) << "pulled onto the main screen";
    EXPECT_EQ(savedKeys(), (ScreenPoint{3100, 900})) << "the saved corner stays for when it returns";
}

TEST_F(CapsuleControllerTest, ResetWritesTheDefaultCorner) {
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

TEST_F(CapsuleControllerTest, WindowTakesTheCapsulesShape) {
    for (bool compositing : {true, false}) {
        SCOPED_TRACE(compositing);
        SetUp();
        support->compositing = compositing;
        launch();
        CapsuleWindow* window = controller->window();
        EXPECT_EQ(window->testAttribute(Qt::WA_TranslucentBackground), compositing);
        EXPECT_EQ(window->content()->opaqueBackground(), !compositing);
        // Blended, the whole window shows (the antialiased edge and the shadow in the margin) and
        // only its clicks are cut to the capsule; unblended, the window itself is cut.
        const QRegion shape = compositing ? support->inputRegion : window->mask();
        EXPECT_EQ(window->mask().isEmpty(), compositing);
        EXPECT_EQ(support->inputRegion.isEmpty(), !compositing);
        const QRect capsule = window->content()->capsuleRect();
        EXPECT_TRUE(shape.contains(capsule.center()));
        EXPECT_FALSE(shape.contains(QPoint(2, 2)));
        EXPECT_FALSE(shape.contains(capsule.topLeft())) << "rounded ends";
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
        controller.reset();
        resetParts();
    }
}

// A compositing manager that starts or quits while the program runs: the capsule is made again
// for it, where it was, whether it is shown then or only later.
TEST_F(CapsuleControllerTest, FollowsTheCompositorStartingAndStopping) {
    support->compositing = false;
    launch();
    drag({500, 300});
    ASSERT_FALSE(controller->window()->translucent());

    support->compositing = true;
    ASSERT_TRUE(testing::waitUntil([&] { return controller->window()->translucent(); }, std::chrono::seconds(20)))
        << "a shown capsule follows within a few seconds";
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_TRUE(controller->window()->mask().isEmpty());
    EXPECT_EQ(controller->window()->pos(), QPoint(500, 300));

    change([](QuotaSettings& s) { s.showFloatingHUD = false; });
    support->compositing = false;
    change([](QuotaSettings& s) { s.showFloatingHUD = true; });
    EXPECT_FALSE(controller->window()->translucent()) << "a hidden one as it shows again";
    EXPECT_FALSE(controller->window()->mask().isEmpty());
    EXPECT_EQ(controller->window()->pos(), QPoint(500, 300));
}

TEST_F(CapsuleControllerTest, CapsuleAloneKeepsMonitoringAndUpdating) {
    launch([](QuotaSettings& s) { s.isStatusBarEnabled = false; });
    store->startIfNeeded();
    EXPECT_TRUE(store->isMonitoringActive());
    metrics = SystemMetrics::make(now, 0.42, 10, 100);
    refresh();
    EXPECT_EQ(controller->window()->content()->cpuText()->text(), QStringLiteral("C 42%"));

    // The quick menu's item flips the setting; the capsule follows.
    change([](QuotaSettings& s) { s.showFloatingHUD = false; });
    EXPECT_FALSE(controller->window()->isVisible());
    EXPECT_FALSE(store->isMonitoringActive()) << "nothing left to show";
}

TEST_F(CapsuleControllerTest, NothingWithoutAStore) {
    controller->sync();
    controller->resetPositionToDefault();
    EXPECT_EQ(controller->window(), nullptr);
}

}  // namespace
}  // namespace halvorn
