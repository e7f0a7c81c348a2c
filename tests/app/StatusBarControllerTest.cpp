/*
 * Tests the status bar controller against a fake status item and a counting renderer, both set up
 * on the shared store harness. The tests cover which input changes trigger a redraw and how the
 * tooltip, label, menu and panel text colour follow the store. They also check how clicks open and
 * close the popover and menu, and how disabling and re-enabling swaps the item. The fixture's
 * factory lambdas record the current item and every render, so each test drives the store and then
 * reads the controller's output from those fields. Separate tests cover StatusImageInputs equality
 * and the popover's placement on a screen.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>

#include "PopoverWindow.h"
#include "StatusBarController.h"
#include "StoreHarness.h"
#include "output/StatusLine.h"

namespace halvorn {
namespace {

// Records what the controller publishes instead of showing anything.
class FakeStatusItem final : public StatusItem {
public:
    // Counts each publication. The controller hands over the wide and the square picture together,
    // so one count covers both.
    void setPictures(const ScaledPicture& wide, const ScaledPicture& square) override {
        ++pictures;
        lastWide = wide;
        lastSquare = square;
    }
    void setToolTip(const StatusToolTip& tip) override {
        toolTipValue = tip;
        // Joins the tip's parts into one string so that tests can search across title, text and
        // figures at once.
        toolTip = tip.title + " · " + tip.text + "|" + tip.figures;
    }
    // Reports that the host can show the wide picture, so the controller renders both pictures.
    bool showsWidePicture() const override { return true; }
    void setMenu(const StatusMenu& m) override { menu = m; }
    void setLabel(const QString& text) override { label = text; }
    PanelShade panelShade() const override { return shade; }
    // A right click emits contextMenuRequested and a left click emits activated, both at a fixed
    // point, as a host's item would.
    void click(bool right) { right ? emit contextMenuRequested(QPoint(100, 30)) : emit activated(QPoint(100, 30)); }

    int pictures = 0;
    ScaledPicture lastWide;
    ScaledPicture lastSquare;
    StatusToolTip toolTipValue;
    QString toolTip;
    StatusMenu menu;
    QString label;
    // Starts as unknown. Tests set it and then emit hostChanged so the controller reads it again.
    PanelShade shade = PanelShade::unknown;
};

class StatusBarControllerTest : public ::testing::Test, protected testing::StoreHarness {
protected:
    void SetUp() override {
        // The CPU ratio set here is the baseline. Changing it later by one percent is what forces
        // a redraw.
        metrics = SystemMetrics::make(now, 0.12, 64, 100);
        workspace->applications = {app(501), app(733)};
        // Process 501 is the focused application, which determines each entry's isActive flag.
        workspace->frontmost = 501;
        build();

        // The first factory runs each time the controller creates an item. It keeps item_ pointing
        // at the newest one and counts how many were made.
        controller = std::make_unique<StatusBarController>(
            [this] {
                auto item = std::make_unique<FakeStatusItem>();
                item_ = item.get();
                ++itemsMade;
                return item;
            },
            [this](const StatusImageInputs& inputs, const QPalette& palette) {
                ++renders;
                renderedInputs.push_back(inputs);
                textColor = palette.color(QPalette::WindowText);
                QImage image(20, 22, QImage::Format_ARGB32);
                image.fill(Qt::black);
                return ScaledPicture{image};
            });
        controller->attach(*store);
        // Store changes reach the controller only through this hook, so without it none of the
        // tests below would see a redraw.
        store->onRenderStateChanged = [this] { controller->sync(); };
        // attach() has already drawn once. Resetting here makes each test count only the renders
        // its own steps cause.
        renders = 0;
    }

    static RunningApplication app(int32_t pid) {
        RunningApplication a;
        a.processIdentifier = pid;
        a.bundleIdentifier = "app" + std::to_string(pid);
        a.icon = QImage(8, 8, QImage::Format_ARGB32);
        a.icon.fill(Qt::white);
        return a;
    }

    std::unique_ptr<StatusBarController> controller;
    FakeStatusItem* item_ = nullptr;
    int itemsMade = 0;
    int renders = 0;
    std::vector<StatusImageInputs> renderedInputs;  // the wide picture's, then the square one's
    QColor textColor;
};

// Replaces the file at `path` the way the icon import does: a new file renamed over the old one.
void replaceFile(const std::filesystem::path& path, const std::string& content) {
    const auto temporary = path.string() + ".new";
    // The temporary stream closes at the end of this statement, so its content is written before
    // the rename moves it over the old file.
    std::ofstream(temporary, std::ios::binary) << content;
    std::filesystem::rename(temporary, path);
}

TEST(StatusImageInputsTest, EqualExactlyWhenThePictureShowsTheSameFigures) {
    testing::TemporaryDirectory folder;
    const auto icon = folder.path() / "custom-icon.png";
    replaceFile(icon, "first");

    QuotaSettings settings;
    QuotaSnapshot snapshot;
    // The value 0.73 sits in the middle of a percent step. This lets 0.7349 stay within 73 % while
    // 0.72 leaves it.
    snapshot.remainingRatio = 0.73;
    snapshot.totals5h = {900, 5000, 50, 2};
    snapshot.isActivelyRunning = true;
    const SystemMetrics metrics = SystemMetrics::make(Instant{}, 0.12, 64, 100);
    RunningAppItem a{501, "a", "A", {}, true};
    RunningAppItem b{733, "b", "B", {}, false};

    // Builds inputs from copies of the base values after one edit, so each case below differs from
    // the base in that edit alone.
    const auto with = [&](auto edit) {
        QuotaSettings s = settings;
        QuotaSnapshot q = snapshot;
        SystemMetrics m = metrics;
        std::vector<RunningAppItem> apps{a, b};
        edit(s, q, m, apps);
        return StatusImageInputs::from(s, DisplayFigures::of(q, m), apps);
    };
    const auto base = with([](auto&, auto&, auto&, auto&) {});
    const auto customImage = [&](auto& s) {
        s.mainIconStyle = MainIconStyle::customImage;
        s.customIconPath = icon.string();
    };
    const auto customBefore = with([&](auto& s, auto&, auto&, auto&) { customImage(s); });
    // Same path, new bytes. customAfter must differ from customBefore even though the settings are
    // identical.
    replaceFile(icon, "second, imported again to the same path");
    const auto customAfter = with([&](auto& s, auto&, auto&, auto&) { customImage(s); });

    const struct {
        const char* what;
        StatusImageInputs before;
        StatusImageInputs after;
        bool redraws;
    } cases[] = {
        {"remaining 73 to 72", base, with([](auto&, auto& q, auto&, auto&) { q.remainingRatio = 0.72; }), true},
        {"ratio within the same percent", base, with([](auto&, auto& q, auto&, auto&) { q.remainingRatio = 0.7349; }),
         false},
        {"ratio that is not a number, twice", with([](auto&, auto& q, auto&, auto&) { q.remainingRatio = NAN; }),
         with([](auto&, auto& q, auto&, auto&) { q.remainingRatio = NAN; }), false},
        {"one token", base, with([](auto&, auto& q, auto&, auto&) { q.totals5h.outputTokens += 1; }), true},
        {"cache reads", base, with([](auto&, auto& q, auto&, auto&) { q.totals5h.cacheReadTokens += 1; }), false},
        {"focused application", base,
         with([](auto&, auto&, auto&, auto& apps) { std::swap(apps[0].isActive, apps[1].isActive); }), true},
        {"CPU by one percent", base, with([](auto&, auto&, auto& m, auto&) { m.cpuUsageRatio = 0.13; }), true},
        {"memory by one percent", base, with([](auto&, auto&, auto& m, auto&) { m.memoryUsedBytes = 65; }), true},
        {"icon alone", base,
         with([](auto&, auto&, auto&, auto& apps) { apps[0].icon = QImage(4, 4, QImage::Format_ARGB32); }), false},
        {"name alone", base, with([](auto&, auto&, auto&, auto& apps) { apps[0].name = "Other"; }), false},
        {"icon size within a point", base, with([](auto& s, auto&, auto&, auto&) { s.iconSize = 16.4; }), false},
        {"icon size", base, with([](auto& s, auto&, auto&, auto&) { s.iconSize = 17; }), true},
        {"symbol", base, with([](auto& s, auto&, auto&, auto&) { s.selectedSFSymbol = "bolt"; }), true},
        {"a setting the picture does not show", base,
         with([](auto& s, auto&, auto&, auto&) { s.resourceRefreshSeconds = 10; }), false},
        {"the custom image imported again to the same path", customBefore, customAfter, true},
    };
    // Inequality is what triggers a redraw, so the case expects redraws exactly when the inputs
    // compare unequal.
    for (const auto& c : cases) EXPECT_EQ(!(c.after == c.before), c.redraws) << c.what;
}

TEST_F(StatusBarControllerTest, TooltipFiguresAreTheStatusTooltipOfEachSnapshot) {
    refresh();
    const auto statusTooltip = [&] {
        return QString::fromStdString(
            StatusLine::tooltip(DisplayFigures::of(store->snapshot(), store->systemMetrics())));
    };
    // The figures part must match StatusLine::tooltip for the same snapshot and metrics.
    EXPECT_EQ(item_->toolTipValue.figures, statusTooltip()) << "the same text as `--status`";
    EXPECT_TRUE(item_->toolTip.contains("\n按当前速度 5 小时内不会用尽\n")) << item_->toolTip.toStdString();
    // A calibration at 0 % changes the time to the limit; the tooltip follows it.
    store->settingsStore().syncRemainingPercentage(0);
    EXPECT_TRUE(item_->toolTip.contains("\n额度已用尽\n")) << item_->toolTip.toStdString();
    EXPECT_EQ(item_->toolTipValue.figures, statusTooltip());
    // 9.4M of the Pro tier's 10M a minute ago: at this pace the rest goes within minutes.
    store->settingsStore().clearSyncCalibration();
    records = {ConversationRecord{"c1", "title", "Auto", now - 60, {{1, now - 60, 9'400'000, 0, 0, "Auto"}}}};
    // The clock moves forward before the refresh, so the store sees the new record as lying in the
    // past.
    now = now + 1;
    refresh();
    ASSERT_TRUE(store->snapshot().secondsUntilLimit.has_value());
    EXPECT_TRUE(item_->toolTip.contains("\n按当前速度约 ")) << item_->toolTip.toStdString();
}

TEST_F(StatusBarControllerTest, RendersOnlyWhenSomethingVisibleChanged) {
    ASSERT_TRUE(item_);
    // Two syncs with nothing changed must both be skipped.
    controller->sync();
    controller->sync();
    EXPECT_EQ(renders, 0) << "unchanged inputs: the picture from attach() stays";
    EXPECT_TRUE(item_->toolTip.startsWith("Halvorn · 左键查看状态，右键打开快捷菜单|"));

    // Only the CPU figure changes, by one percent, which is enough to change the picture's inputs.
    metrics = SystemMetrics::make(now, 0.13, 64, 100);
    refresh();
    EXPECT_EQ(renders, 2) << "the wide picture and the square one, once";
    EXPECT_EQ(item_->pictures, 2);
    // The square picture is a single image whose width equals its height.
    ASSERT_EQ(item_->lastSquare.size(), 1);
    EXPECT_EQ(item_->lastSquare[0].width(), item_->lastSquare[0].height());

    // The new icon size is not part of the inputs, as the equality test above also shows, so
    // refreshing the list must not render.
    workspace->applications[0].icon = QImage(4, 4, QImage::Format_ARGB32);
    store->applications().refreshRunningApps();
    EXPECT_EQ(renders, 2) << "an application's icon alone";
}

TEST_F(StatusBarControllerTest, ImportingAnotherImageToTheSamePathRedraws) {
    const auto picked = applicationSupport.path() / "picked.png";
    const auto pick = [&](QColor color) {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(QString::fromStdString(picked.string())));
        imagePicker->answer = picked.string();
        store->settingsStore().pickAndImportCustomIcon();
    };
    // ASSERT inside the lambda only returns from the lambda. ASSERT_NO_FATAL_FAILURE stops the
    // test too if the image failed to save.
    ASSERT_NO_FATAL_FAILURE(pick(Qt::red));
    ASSERT_EQ(store->settings().mainIconStyle, MainIconStyle::customImage);
    renders = 0;
    ASSERT_NO_FATAL_FAILURE(pick(Qt::blue));
    // The second import writes to the same path. Two renders show that the picture's content, not
    // only its path, is part of the inputs.
    EXPECT_EQ(renders, 2) << "the same path, a new picture";
}

TEST_F(StatusBarControllerTest, DisablingRemovesTheItemAndReenablingAlwaysRedraws) {
    // Opens the popover first, so that disabling can be seen closing it.
    controller->handleStatusBarClick(false, QPoint(200, 30));
    ASSERT_TRUE(controller->popover());
    EXPECT_TRUE(controller->popover()->isVisible());

    store->settingsStore().setStatusBarEnabled(false);
    EXPECT_FALSE(controller->statusItem());
    EXPECT_FALSE(controller->popover()->isVisible()) << "closed with the item";
    // Disabling also clears the stored fingerprint. This is why re-enabling with unchanged inputs
    // still renders.
    EXPECT_FALSE(controller->lastFingerprint());

    renders = 0;
    store->settingsStore().setStatusBarEnabled(true);
    // Re-enabling makes a second item. item_ now points at it, not at the destroyed first one.
    EXPECT_EQ(itemsMade, 2);
    EXPECT_EQ(renders, 2) << "same inputs, yet a fresh item is always drawn";
    // Enabling again while already enabled makes no new item.
    store->settingsStore().setStatusBarEnabled(true);
    EXPECT_EQ(itemsMade, 2) << "enabling again makes no second item";
}

TEST_F(StatusBarControllerTest, ClicksToggleThePopoverAndRightClickOpensTheMenu) {
    item_->click(true);
    // A right click shows the menu and never opens the popover.
    EXPECT_FALSE(controller->popover() && controller->popover()->isVisible()) << "a right click never opens it";
    ASSERT_TRUE(controller->contextMenu());
    QStringList titles;
    for (QAction* action : controller->contextMenu()->actions())
        titles << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(titles,
              (QStringList{"打开 Halvorn 控制台…", "显示桌面悬浮胶囊", "-", "停用状态栏并恢复原状", "退出 Halvorn"}));
    EXPECT_EQ(controller->contextMenu()->actions().last()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    controller->contextMenu()->close();

    // Toggling the capsule flips showFloatingHUD. The next right click rebuilds the menu, so entry
    // 1 now offers to hide it.
    controller->menuToggleCapsule();
    EXPECT_TRUE(store->settings().showFloatingHUD);
    item_->click(true);
    EXPECT_EQ(controller->contextMenu()->actions()[1]->text(), "隐藏桌面悬浮胶囊");
    controller->contextMenu()->close();

    // A new process appears only in the fake workspace. The left click must refresh the store's
    // list, making 3 entries, before the popover shows.
    workspace->applications.push_back(app(900));
    item_->click(false);
    ASSERT_TRUE(controller->popover());
    EXPECT_TRUE(controller->popover()->isVisible());
    EXPECT_EQ(store->applications().runningApps().size(), 3u) << "the list is refreshed before the popover opens";
    item_->click(false);
    EXPECT_FALSE(controller->popover()->isVisible()) << "a second click closes it";

    int opened = 0;
    QObject::connect(controller.get(), &StatusBarController::openManagerRequested, [&] { ++opened; });
    controller->menuOpenManager();
    EXPECT_EQ(opened, 1);
    // The popover's console button reaches the same signal, and closes the popover.
    controller->handleStatusBarClick(false, QPoint(200, 30));
    ASSERT_TRUE(controller->popover()->isVisible());
    // Finds the console button by its object name, then clicks it the way a user would.
    auto* consoleButton =
        controller->popover()->content()->findChild<QAbstractButton*>(QStringLiteral("consoleButton"));
    ASSERT_TRUE(consoleButton);
    consoleButton->click();
    EXPECT_EQ(opened, 2);
    EXPECT_FALSE(controller->popover()->isVisible());

    // This one action turns off both the status bar and the floating capsule, then removes the
    // item.
    controller->menuDisableAndRestore();
    EXPECT_FALSE(store->settings().isStatusBarEnabled);
    EXPECT_FALSE(store->settings().showFloatingHUD);
    EXPECT_FALSE(controller->statusItem());
}

TEST_F(StatusBarControllerTest, OnlyAnOutsidePressThatClosedThePopoverSwallowsTheNextClick) {
    // Closed any other way (Escape, the host's menu), a click right after opens it.
    item_->click(false);
    ASSERT_TRUE(controller->popover() && controller->popover()->isVisible());
    // A close with no outside press, after which the next click must open the popover again.
    controller->popover()->close();
    item_->click(false);
    ASSERT_TRUE(controller->popover()->isVisible());

    // A press outside closes it; the same press then reaches the item and must not reopen it.
    QMouseEvent outside(QEvent::MouseButtonPress, QPointF(-20, -20), QPointF(-20, -20), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
    QApplication::sendEvent(controller->popover(), &outside);
    ASSERT_FALSE(controller->popover()->isVisible());
    item_->click(false);
    EXPECT_FALSE(controller->popover()->isVisible()) << "the closing press itself";
}

TEST_F(StatusBarControllerTest, TheSquarePictureIsTheRingWhenTheMainIconIsOff) {
    const struct {
        bool showMainIcon;
        MainIconStyle style;
        MainIconStyle squareStyle;
    } cases[] = {
        {true, MainIconStyle::sfSymbol, MainIconStyle::sfSymbol},
        {true, MainIconStyle::customImage, MainIconStyle::customImage},
        {false, MainIconStyle::sfSymbol, MainIconStyle::quotaRing},
        {false, MainIconStyle::customImage, MainIconStyle::quotaRing},
        {false, MainIconStyle::quotaRing, MainIconStyle::quotaRing},
    };
    // Each case applies settings through the store. That must render exactly twice, wide picture
    // first and square second.
    for (const auto& c : cases) {
        QuotaSettings settings = store->settings();
        settings.showMainIcon = c.showMainIcon;
        settings.mainIconStyle = c.style;
        renderedInputs.clear();
        store->settingsStore().setSettings(settings);
        ASSERT_EQ(renderedInputs.size(), 2u);
        EXPECT_EQ(renderedInputs[0].showMainIcon, c.showMainIcon) << "the wide picture as set";
        // The square picture always shows an icon. With the main icon off, it falls back to the
        // quota ring whatever style is set.
        EXPECT_TRUE(renderedInputs[1].showMainIcon);
        EXPECT_EQ(renderedInputs[1].mainIconStyle, c.squareStyle)
            << "main icon " << c.showMainIcon << ", style " << static_cast<int>(c.style);
    }
}

TEST_F(StatusBarControllerTest, TheMenuIsDescribedOnceAndItsEntriesRunTheActions) {
    ASSERT_TRUE(item_);
    QStringList labels;
    // Separators become "-" so the whole menu is compared as one list against the context menu's
    // entries.
    for (const StatusMenuEntry& e : item_->menu) labels << (e.isSeparator ? "-" : e.label);
    EXPECT_EQ(labels,
              (QStringList{"打开 Halvorn 控制台…", "显示桌面悬浮胶囊", "-", "停用状态栏并恢复原状", "退出 Halvorn"}));
    EXPECT_EQ(item_->menu.last().shortcut, QKeySequence(Qt::CTRL | Qt::Key_Q));

    // Entries are chosen by the ids the controller publishes, as a host would report them.
    emit item_->menuEntryChosen(StatusBarController::toggleCapsuleEntry);
    EXPECT_TRUE(store->settings().showFloatingHUD);
    // After the toggle the controller hands the item a new menu description with the changed
    // label.
    EXPECT_EQ(item_->menu[1].label, "隐藏桌面悬浮胶囊") << "the host gets the new title";

    bool opened = false;
    QObject::connect(controller.get(), &StatusBarController::openManagerRequested, [&] { opened = true; });
    emit item_->menuEntryChosen(StatusBarController::openManagerEntry);
    EXPECT_TRUE(opened);

    emit item_->menuEntryChosen(StatusBarController::disableEntry);
    EXPECT_FALSE(store->settings().isStatusBarEnabled);
    EXPECT_FALSE(controller->statusItem());
}

// The label is the `--status` line: one space between the parts and the resource style as set.
TEST_F(StatusBarControllerTest, LabelTextFollowsTheBarSettings) {
    QuotaSnapshot snapshot;
    snapshot.remainingRatio = 0.73;
    // The label's 950 comes from the 900 and the 50. The 300000 and the 2 are left out.
    snapshot.totals5h = {900, 300000, 50, 2};
    const DisplayFigures figures = DisplayFigures::of(snapshot, SystemMetrics::make(Instant{}, 0.37, 69, 100));
    using enum ResourceBarStyle;
    const struct {
        bool quota;
        QuotaBarFormat format;
        bool resources;
        ResourceBarStyle style;
        const char* text;
    } cases[] = {
        {true, QuotaBarFormat::both, true, compactStacked, "73%·950 C 37% M 69%"},
        {true, QuotaBarFormat::remainingPercent, false, compactStacked, "73%"},
        {false, QuotaBarFormat::both, true, compactStacked, "C 37% M 69%"},
        {true, QuotaBarFormat::actualTokens, true, inlineText, "950 CPU 37% · RAM 69%"},
        {false, QuotaBarFormat::both, true, miniBars, "CPU 37% · RAM 69%"},
        {false, QuotaBarFormat::both, false, compactStacked, ""},
    };
    for (const auto& c : cases) {
        QuotaSettings settings;
        settings.showQuotaInBar = c.quota;
        settings.quotaBarFormat = c.format;
        settings.showResourcesInBar = c.resources;
        settings.resourceBarStyle = c.style;
        EXPECT_EQ(StatusBarController::labelText(settings, figures), QString::fromUtf8(c.text));
        // Whenever anything is shown, the label must equal StatusLine::text for the same figures
        // and settings. With both parts off it is simply empty.
        if (c.quota || c.resources) {
            EXPECT_EQ(StatusBarController::labelText(settings, figures).toStdString(),
                      StatusLine::text(figures, settings));
        }
    }
    ASSERT_TRUE(item_);
    // attach() already gave the fixture's item a label built from the store's figures.
    EXPECT_FALSE(item_->label.isEmpty()) << "the controller hands it to the item";
}

TEST_F(StatusBarControllerTest, PanelTextColourFollowsTheChoiceAndTheHost) {
    const QColor paletteText = QGuiApplication::palette().color(QPalette::WindowText);
    const QColor light(0xf2, 0xf2, 0xf2);
    const QColor dark(0x1e, 0x1e, 0x1e);
    const struct {
        PanelTextColor choice;
        PanelShade shade;
        QColor expected;
    } cases[] = {
        {PanelTextColor::automatic, PanelShade::unknown, paletteText},
        {PanelTextColor::automatic, PanelShade::dark, light},
        {PanelTextColor::automatic, PanelShade::light, dark},
        {PanelTextColor::light, PanelShade::unknown, light},
        {PanelTextColor::light, PanelShade::light, light},
        {PanelTextColor::dark, PanelShade::dark, dark},
        {PanelTextColor::automatic, PanelShade::unknown, paletteText},
    };
    for (const auto& c : cases) {
        // The host's shade is set and announced before the choice, so the render triggered by
        // setPanelTextColor sees both.
        item_->shade = c.shade;
        emit item_->hostChanged();
        store->settingsStore().setPanelTextColor(c.choice);
        // An automatic choice follows the shade: a dark panel gets light text, a light panel gets
        // dark text, and an unknown shade gets the palette's text colour. An explicit light or
        // dark choice ignores the shade.
        EXPECT_EQ(textColor, c.expected) << toString(c.choice) << " panel shade " << static_cast<int>(c.shade);
        EXPECT_EQ(store->settingsStore().panelTextColor(), c.choice);
    }
}

TEST(PopoverPlacementTest, HangsBelowTheAnchorAndStaysOnScreen) {
    const QRect screen(0, 0, 1920, 1080);
    const QSize size(352, 488);
    // Centred under the anchor: 960 - 352 / 2 = 784. The top sits 4 below the anchor, at 28 + 4 =
    // 32.
    EXPECT_EQ(PopoverWindow::placement({960, 28}, size, screen), QPoint(784, 32));
    // Centring would overflow the right edge, so x is clamped to 1920 - 352 = 1568.
    EXPECT_EQ(PopoverWindow::placement({1910, 28}, size, screen), QPoint(1568, 32)) << "kept inside the right edge";
    // Centring would go negative, so x is clamped to the left edge, 0.
    EXPECT_EQ(PopoverWindow::placement({5, 28}, size, screen), QPoint(0, 32));
    // There is no room below, so the popover ends 4 above the anchor: 1060 - 4 - 488 = 568.
    EXPECT_EQ(PopoverWindow::placement({960, 1060}, size, screen), QPoint(784, 568)) << "a bottom panel opens upwards";
}

}  // namespace
}  // namespace halvorn
