/*
 * Tests the console's appearance tab and its apps-and-resources tab, plus the popover's app strip.
 * Each test seeds fixture.initialSettings, or the fixture's running applications, and then opens a
 * ManagerWindowView on one tab. The view is built over the fixture's store. Tests reach widgets
 * through the tab's accessors and drive them with QTest clicks, key presses or a synthesized wheel
 * notch. Each write is checked by reading the store's settings back, and changes pushed through
 * the settings store are checked to reach the widgets. Loops over cases call fixture.restart()
 * before seeding, so every case opens on its own freshly built store.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>

#include "WaitUntil.h"
#include "components/GlassButton.h"
#include "components/GlidingSegmentedControl.h"
#include "components/ResourceBarRow.h"
#include "components/TextLine.h"
#include "console/AppChip.h"
#include "console/AppearanceTab.h"
#include "console/AppsResourcesTab.h"
#include "console/ManagerWindowView.h"
#include "console/SymbolCell.h"
#include "console/ToggleRow.h"
#include "console/ToggleSwitch.h"
#include "popover/RunningAppTile.h"
#include "popover/StatusPopoverView.h"
#include "views/console/ConsoleFixture.h"
#include "views/popover/PopoverFixture.h"

namespace halvorn {
namespace {

// Test application whose colour is derived from its pid, with hue (pid * 47) % 360, so
// neighbouring pids differ clearly. For example, pid 10 gives hue 110 and pid 11 gives hue 157.
RunningApplication application(int32_t pid, std::string name) {
    return testing::PopoverFixture::application(pid, std::move(name), QColor::fromHsv((pid * 47) % 360, 160, 220));
}

class ConsoleTabsTest : public ::testing::Test {
protected:
    // Builds and refreshes the fixture first, then selects the tab in the store, so the view is
    // constructed already showing it. Assigning the new view destroys any previous one. The close
    // callback does nothing.
    ManagerWindowView& open(ManagerTab tab) {
        fixture.build();
        fixture.refresh();
        fixture.store->setSelectedManagerTab(tab);
        view = std::make_unique<ManagerWindowView>(*fixture.store, [] {});
        // A fixed size keeps the measured widths, segment centres and strip overflow the same on
        // every run.
        view->resize(760, 520);
        view->show();
        // Lets queued layout and show events run before a test reads geometry or visibility.
        QCoreApplication::processEvents();
        return *view;
    }
    // Dereferences the cast without a check, so it is valid only while the appearance tab is the
    // shown content; on any other tab the cast yields null.
    AppearanceTab& appearance() const { return *qobject_cast<AppearanceTab*>(view->tabContent()); }
    AppsResourcesTab& apps() const { return *qobject_cast<AppsResourcesTab*>(view->tabContent()); }
    const QuotaSettings& settings() const { return fixture.store->settings(); }
    // Writes through the settings store, as a change made elsewhere would be, and then pumps
    // events so the widgets can follow it.
    void store(const QuotaSettings& next) {
        fixture.store->settingsStore().setSettings(next);
        QCoreApplication::processEvents();
    }
    // Clicks the centre of the segment's rectangle, so index must name an existing segment.
    static void tap(GlidingSegmentedControl* control, int index) {
        QTest::mouseClick(control, Qt::LeftButton, {}, control->segmentRect(index).center().toPoint());
    }
    // One notch of an ordinary mouse wheel turned towards the user, over `item` in `strip`. It is
    // given to the strip's view, where a real one arrives after passing the item underneath (a
    // synthesized wheel event does not travel up to the parents). True when the strip took it;
    // one it leaves goes on to the page around it.
    static bool wheelDown(QAbstractScrollArea* strip, QWidget* item) {
        QWidget* viewport = strip->viewport();
        // The item's centre, mapped into the viewport's coordinates, because the event is
        // delivered to the viewport rather than to the item.
        const QPointF local = item->mapTo(viewport, QRectF(item->rect()).center().toPoint());
        // An angle delta of -120 on y is one standard notch, 120 eighths of a degree, turned
        // towards the user. The pixel delta is left empty, as an ordinary wheel gives none.
        QWheelEvent wheel(local, viewport->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        return wheel.isAccepted();
    }

    // Owns the store, the settings store and the harness stubs (image picker, workspace, metrics)
    // that the tests read and program.
    testing::ConsoleFixture fixture;
    std::unique_ptr<ManagerWindowView> view;
};

// --- appearance ------------------------------------------------------------------------------

TEST_F(ConsoleTabsTest, IconSizeShowsTheClampedWholeSizeAndTheSliderWritesWholeNumbers) {
    // Each case gives the stored size, the label expected for it, and the slider position expected
    // for it.
    struct Case {
        double stored;
        QString shown;
        int sliderAt;
    };
    // 40 clamps down to 22 and 9 clamps up to 12, so the range shown is 12 to 22. 12.4 rounds to
    // 12, and 16.5 rounds up to 17.
    for (const Case& c : {Case{40, QStringLiteral("22 pt"), 22}, Case{12.4, QStringLiteral("12 pt"), 12},
                          Case{9, QStringLiteral("12 pt"), 12}, Case{16.5, QStringLiteral("17 pt"), 17}}) {
        SCOPED_TRACE(c.stored);
        fixture.restart();
        fixture.initialSettings.iconSize = c.stored;
        open(ManagerTab::appearance);
        EXPECT_EQ(appearance().iconSizeValue()->text(), c.shown);
        EXPECT_EQ(appearance().iconSizeSlider()->value(), c.sliderAt);
        // Only the display is clamped and rounded; the stored 40 or 12.4 stays untouched until the
        // user moves the slider.
        EXPECT_EQ(settings().iconSize, c.stored) << "showing writes nothing";
    }

    // From the lower end to the upper one, one step at a time: every write a whole number.
    QSlider* slider = appearance().iconSizeSlider();
    // The slider still sits where the last case left it, at 17, so Home is a real change and
    // writes the minimum, 12.
    QTest::keyClick(slider, Qt::Key_Home);
    EXPECT_EQ(settings().iconSize, 12);
    for (int expected = 13; expected <= 22; ++expected) {
        QTest::keyClick(slider, Qt::Key_Right);
        EXPECT_EQ(settings().iconSize, expected);
        EXPECT_EQ(appearance().iconSizeValue()->text(), QString::number(expected) + QStringLiteral(" pt"));
    }
    // One step past 22 stays at 22, and the stored value stays 22 with it.
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(settings().iconSize, 22) << "the upper end holds";
}

TEST_F(ConsoleTabsTest, DensityAndStyleControlsWriteTheirFields) {
    open(ManagerTab::appearance);
    // The segmented control keeps a fixed width of 210 regardless of its labels.
    EXPECT_EQ(appearance().densityControl()->width(), 210);
    EXPECT_EQ(appearance().densityControl()->items(),
              (QStringList{QStringLiteral("紧凑"), QStringLiteral("标准"), QStringLiteral("宽松")}));
    // Segment 2 is the third label and maps to BarDensity::relaxed; segment 1 of the style control
    // maps to MainIconStyle::sfSymbol.
    tap(appearance().densityControl(), 2);
    EXPECT_EQ(settings().barDensity, BarDensity::relaxed);
    EXPECT_EQ(appearance().styleControl()->items(),
              (QStringList{QStringLiteral("动态圆环"), QStringLiteral("内置图标"), QStringLiteral("自定义图标")}));
    tap(appearance().styleControl(), 1);
    EXPECT_EQ(settings().mainIconStyle, MainIconStyle::sfSymbol);
}

// Every host: the square pictures' ring, symbol and tinted image take the colour as well.
TEST_F(ConsoleTabsTest, PanelTextColourForEveryHostAndItIsStoredApart) {
    open(ManagerTab::appearance);
    ASSERT_FALSE(appearance().panelTextColorRow()->isHidden());
    GlidingSegmentedControl* control = appearance().panelTextColorControl();
    EXPECT_EQ(control->width(), 210);
    EXPECT_EQ(control->items(), (QStringList{QStringLiteral("自动"), QStringLiteral("浅色"), QStringLiteral("深色")}));
    EXPECT_EQ(control->currentIndex(), 0);
    // The settings are snapshotted so that, after every tap, it can be shown that none of them
    // went into the settings document.
    const QuotaSettings before = settings();
    const struct {
        int segment;
        PanelTextColor stored;
    } cases[] = {{1, PanelTextColor::light}, {2, PanelTextColor::dark}, {0, PanelTextColor::automatic}};
    for (const auto& c : cases) {
        tap(control, c.segment);
        // The colour is read from the settings store's own accessor, not from settings().
        EXPECT_EQ(fixture.store->settingsStore().panelTextColor(), c.stored) << c.segment;
    }
    EXPECT_EQ(settings(), before) << "kept apart from the settings document";
}

TEST_F(ConsoleTabsTest, SymbolGridHighlightsExactlyTheStoredSymbol) {
    struct Case {
        std::string stored;
        int highlighted;  // -1: none
    };
    // The indices follow the order of QuotaSettings::availableSFSymbols. A name that is not in
    // that list leaves every cell unselected, and no cell is picked in its place.
    for (const Case& c :
         {Case{"sparkles", 0}, Case{"atom", 6}, Case{"circle.hexagongrid.fill", 7}, Case{"not.in.the.list", -1}}) {
        SCOPED_TRACE(c.stored);
        fixture.restart();
        fixture.initialSettings.mainIconStyle = MainIconStyle::sfSymbol;
        fixture.initialSettings.selectedSFSymbol = c.stored;
        open(ManagerTab::appearance);
        ASSERT_FALSE(appearance().symbolGrid()->isHidden());
        const auto& cells = appearance().symbolCells();
        // There is one cell per available symbol, in the list's order, which is what makes the
        // index checks below line up.
        ASSERT_EQ(cells.size(), QuotaSettings::availableSFSymbols.size());
        for (size_t i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(cells[i]->symbol(), QuotaSettings::availableSFSymbols[i]);
            EXPECT_EQ(cells[i]->isSelected(), static_cast<int>(i) == c.highlighted) << cells[i]->symbol();
        }
    }
    // Eight columns: all eight symbols on one row, left to right.
    const auto& cells = appearance().symbolCells();
    for (size_t i = 1; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i]->y(), cells[0]->y());
        EXPECT_GT(cells[i]->x(), cells[i - 1]->x());
    }
    // Cell 3 is "waveform.path.ecg". The last case left no cell selected, so afterwards exactly
    // the clicked cell carries the selection.
    QTest::mouseClick(cells[3], Qt::LeftButton);
    EXPECT_EQ(settings().selectedSFSymbol, "waveform.path.ecg");
    for (size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(cells[i]->isSelected(), i == 3);
}

TEST_F(ConsoleTabsTest, GridAndCustomRowsFollowTheStyleAndTheStoredPath) {
    struct Case {
        MainIconStyle style;
        std::optional<std::string> path;
        bool grid;
        bool custom;
        QString state;
        bool reset;
    };
    const QString none = QStringLiteral("尚未选择本地图标");
    const QString loaded = QStringLiteral("已加载自定义图标");
    // The grid shows only for sfSymbol and the custom rows only for customImage. The state text
    // and the reset button depend only on whether a path is stored, so sfSymbol with a path still
    // says loaded and still offers reset. The import button is never hidden.
    for (const Case& c : {Case{MainIconStyle::quotaRing, std::nullopt, false, false, none, false},
                          Case{MainIconStyle::sfSymbol, "/tmp/icon.png", true, false, loaded, true},
                          Case{MainIconStyle::customImage, std::nullopt, false, true, none, false},
                          Case{MainIconStyle::customImage, "/tmp/icon.png", false, true, loaded, true}}) {
        SCOPED_TRACE(static_cast<int>(c.style));
        fixture.restart();
        fixture.initialSettings.mainIconStyle = c.style;
        fixture.initialSettings.customIconPath = c.path;
        open(ManagerTab::appearance);
        EXPECT_EQ(!appearance().symbolGrid()->isHidden(), c.grid);
        EXPECT_EQ(!appearance().customImageRows()->isHidden(), c.custom);
        EXPECT_EQ(appearance().customImageState()->text(), c.state);
        EXPECT_FALSE(appearance().importButton()->isHidden());
        EXPECT_EQ(!appearance().resetButton()->isHidden(), c.reset);
    }

    // The template switch is bound to its field both ways.
    ToggleRow* templateRow = appearance().templateRow();
    // The last case left customIconTemplate at its default, so the switch starts off.
    EXPECT_FALSE(templateRow->isOn());
    QTest::mouseClick(templateRow->toggle(), Qt::LeftButton);
    EXPECT_TRUE(settings().customIconTemplate);
    QuotaSettings next = settings();
    next.customIconTemplate = false;
    // The write comes from outside the tab, and the switch still turns off, which shows the
    // binding from the field to the switch.
    store(next);
    EXPECT_FALSE(templateRow->isOn());
}

TEST_F(ConsoleTabsTest, ImportSwitchesToTheCustomImageAndResetReturnsToTheRing) {
    // The picture is written into the harness's application-support directory, so it is created
    // fresh for each run.
    const auto picked = fixture.harness.applicationSupport.path() / "picked.png";
    QImage picture(48, 48, QImage::Format_ARGB32);
    picture.fill(Qt::magenta);
    ASSERT_TRUE(picture.save(QString::fromStdString(picked.string())));
    fixture.initialSettings.mainIconStyle = MainIconStyle::sfSymbol;  // started from another style
    open(ManagerTab::appearance);
    ASSERT_TRUE(appearance().customImageRows()->isHidden());

    // An import started while another style is shown brings the custom rows up.
    fixture.harness.imagePicker->answer = picked.string();
    // The import is started from the store rather than from the button, which shows that the tab
    // follows the style change the import makes itself.
    fixture.store->settingsStore().pickAndImportCustomIcon();
    QCoreApplication::processEvents();
    EXPECT_EQ(settings().mainIconStyle, MainIconStyle::customImage) << "the import switches the style itself";
    EXPECT_FALSE(appearance().customImageRows()->isHidden());
    EXPECT_TRUE(appearance().symbolGrid()->isHidden());
    EXPECT_EQ(appearance().customImageState()->text(), QStringLiteral("已加载自定义图标"));
    ASSERT_FALSE(appearance().resetButton()->isHidden());

    // Reset sets the style back to quotaRing and clears the stored path, which hides the custom
    // rows again.
    appearance().resetButton()->click();
    EXPECT_EQ(settings().mainIconStyle, MainIconStyle::quotaRing);
    EXPECT_FALSE(settings().customIconPath.has_value());
    EXPECT_TRUE(appearance().customImageRows()->isHidden());

    // And through the button, from the custom style with no file yet.
    tap(appearance().styleControl(), 2);
    EXPECT_EQ(appearance().customImageState()->text(), QStringLiteral("尚未选择本地图标"));
    // The picker still answers with the saved picture. lastTitle records the title that the button
    // passes to the dialog.
    appearance().importButton()->click();
    EXPECT_EQ(fixture.harness.imagePicker->lastTitle, "选择自定义状态栏图标");
    EXPECT_EQ(appearance().customImageState()->text(), QStringLiteral("已加载自定义图标"));
    EXPECT_FALSE(appearance().resetButton()->isHidden());
}

TEST_F(ConsoleTabsTest, AFailedImportSaysWhyUntilTheNextOneWorks) {
    const auto junk = fixture.harness.applicationSupport.path() / "junk.png";
    // A file with a .png name but text content, so opening it must fail on its content, not on its
    // name.
    std::ofstream(junk) << "not a picture";
    const auto picked = fixture.harness.applicationSupport.path() / "picked.png";
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::magenta);
    ASSERT_TRUE(picture.save(QString::fromStdString(picked.string())));
    fixture.initialSettings.mainIconStyle = MainIconStyle::customImage;
    open(ManagerTab::appearance);
    TextLine* failure = appearance().importFailure();
    EXPECT_TRUE(failure->isHidden());

    fixture.harness.imagePicker->answer = junk.string();
    appearance().importButton()->click();
    // A failed import shows the reason and stores no path, so the state line still reads as not
    // chosen.
    EXPECT_FALSE(failure->isHidden());
    EXPECT_EQ(failure->text(), QStringLiteral("导入失败：不支持该图片格式，请选择 PNG、JPG、SVG 或 ICNS"));
    EXPECT_EQ(appearance().customImageState()->text(), QStringLiteral("尚未选择本地图标"));
    EXPECT_FALSE(settings().customIconPath.has_value());

    fixture.harness.imagePicker->answer = picked.string();
    appearance().importButton()->click();
    // A successful import hides the failure line again.
    EXPECT_TRUE(failure->isHidden());
    EXPECT_EQ(appearance().customImageState()->text(), QStringLiteral("已加载自定义图标"));
}

// --- apps and resources ----------------------------------------------------------------------

TEST_F(ConsoleTabsTest, ResourceControlsWriteTheirFields) {
    open(ManagerTab::appsAndResources);
    // Both controls keep fixed widths: 240 for the style control and 220 for the interval control.
    EXPECT_EQ(apps().styleControl()->width(), 240);
    EXPECT_EQ(apps().intervalControl()->width(), 220);
    EXPECT_EQ(apps().styleControl()->items(),
              (QStringList{QStringLiteral("双行紧凑"), QStringLiteral("单行文字"), QStringLiteral("微型柱")}));
    tap(apps().styleControl(), 2);
    EXPECT_EQ(settings().resourceBarStyle, ResourceBarStyle::miniBars);

    const QStringList intervals = apps().intervalControl()->items();
    ASSERT_EQ(intervals, (QStringList{QStringLiteral("1 秒"), QStringLiteral("3 秒"), QStringLiteral("5 秒"),
                                      QStringLiteral("10 秒")}));
    EXPECT_EQ(apps().intervalControl()->currentIndex(), 1) << "the default 3 s";
    // Seconds offered by each segment, by index, in the same order as the labels checked above.
    const int64_t values[] = {1, 3, 5, 10};
    // The control starts on index 1 (3 s). The order 3, 0, 2, 1 makes each tap move off the
    // previous segment, and the last tap returns to the default.
    for (int index : {3, 0, 2, 1}) {
        tap(apps().intervalControl(), index);
        EXPECT_EQ(settings().resourceRefreshSeconds, values[index]) << intervals[index].toStdString();
    }

    EXPECT_EQ(apps().modeControl()->width(), 210);
    tap(apps().modeControl(), 1);
    EXPECT_EQ(settings().runningAppsMode, RunningAppsMode::frontmostOnly);
    // The file-manager row writes excludeFinderInBar.
    QTest::mouseClick(apps().fileManagerRow()->toggle(), Qt::LeftButton);
    EXPECT_TRUE(settings().excludeFinderInBar);
}

TEST_F(ConsoleTabsTest, IntervalControlSelectsOnlyTheOfferedIntervals) {
    struct Case {
        int64_t stored;
        int selected;
    };
    constexpr int none = GlidingSegmentedControl::noSelection;
    // Only 1, 3, 5 and 10 seconds have a segment. 7, 15 and 2 select nothing, and are not snapped
    // to a neighbour.
    for (const Case& c : {Case{1, 0}, Case{10, 3}, Case{7, none}, Case{15, none}, Case{2, none}}) {
        SCOPED_TRACE(c.stored);
        fixture.restart();
        fixture.initialSettings.resourceRefreshSeconds = c.stored;
        open(ManagerTab::appsAndResources);
        EXPECT_EQ(apps().intervalControl()->currentIndex(), c.selected);
        // With no selection the highlight rectangle is null, so no segment looks chosen.
        EXPECT_EQ(apps().intervalControl()->highlightRect().isNull(), c.selected == none);
        EXPECT_EQ(settings().resourceRefreshSeconds, c.stored) << "showing writes nothing";
    }

    // An interval set from elsewhere that no segment offers takes the highlight away; a tap
    // brings it back on the tapped segment.
    fixture.restart();
    open(ManagerTab::appsAndResources);
    QuotaSettings next = settings();
    next.resourceRefreshSeconds = 7;
    store(next);
    EXPECT_EQ(apps().intervalControl()->currentIndex(), none);
    tap(apps().intervalControl(), 2);
    // Segment 2 writes 5 seconds, and the highlight lands exactly on that segment's rectangle.
    EXPECT_EQ(settings().resourceRefreshSeconds, 5);
    EXPECT_EQ(apps().intervalControl()->currentIndex(), 2);
    EXPECT_EQ(apps().intervalControl()->highlightRect(), apps().intervalControl()->segmentRect(2));
}

TEST_F(ConsoleTabsTest, MaxCountRowOnlyInRecentModeAndTheSliderStoresOneToEight) {
    struct Case {
        int64_t stored;
        QString shown;
        int sliderAt;
    };
    for (const Case& c :
         {Case{0, QStringLiteral("0 个"), 1}, Case{4, QStringLiteral("4 个"), 4}, Case{8, QStringLiteral("8 个"), 8}}) {
        SCOPED_TRACE(c.stored);
        fixture.restart();
        fixture.initialSettings.maxRunningAppsInBar = c.stored;
        open(ManagerTab::appsAndResources);
        EXPECT_EQ(apps().maxCountValue()->text(), c.shown);
        EXPECT_EQ(apps().maxCountSlider()->value(), c.sliderAt);
        EXPECT_EQ(settings().maxRunningAppsInBar, c.stored) << "showing writes nothing";
    }

    fixture.restart();
    fixture.initialSettings.maxRunningAppsInBar = 0;
    open(ManagerTab::appsAndResources);
    QSlider* slider = apps().maxCountSlider();
    // Starting from 0, with the slider at 1, Right moves the slider to 2 and writes 2. Left then
    // writes 1, so the slider never stores 0.
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(settings().maxRunningAppsInBar, 2);
    QTest::keyClick(slider, Qt::Key_Left);
    EXPECT_EQ(settings().maxRunningAppsInBar, 1);
    for (int64_t expected = 2; expected <= 8; ++expected) {
        QTest::keyClick(slider, Qt::Key_Right);
        EXPECT_EQ(settings().maxRunningAppsInBar, expected);
        EXPECT_EQ(apps().maxCountValue()->text(), QString::number(expected) + QStringLiteral(" 个"));
    }
    // One step past 8 stays at 8.
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(settings().maxRunningAppsInBar, 8);

    EXPECT_FALSE(apps().maxCountRow()->isHidden());
    // Mode segment 1 (frontmostOnly) hides the count row, and segment 0 brings it back.
    tap(apps().modeControl(), 1);
    EXPECT_TRUE(apps().maxCountRow()->isHidden());
    tap(apps().modeControl(), 0);
    EXPECT_FALSE(apps().maxCountRow()->isHidden());
}

TEST_F(ConsoleTabsTest, SampleRowsFollowTheStore) {
    struct Case {
        SystemMetrics metrics;
        QString cpu;
        QString memory;
        double memoryRatio;
    };
    // The figures use binary gigabytes (6ull << 30 is 6 GiB). A CPU ratio of 0.125 is 12.5 %,
    // which shows as 13%, and 6 of 16 GiB gives a ratio of 0.375.
    for (const Case& c : {Case{SystemMetrics::make(Instant{1}, 0.125, 6ull << 30, 16ull << 30), QStringLiteral("13%"),
                               QStringLiteral("6.0G / 16.0G"), 0.375},
                          Case{SystemMetrics::make(Instant{1}, 0, 6ull << 30, 0), QStringLiteral("0%"),
                               QStringLiteral("6.0G / 0.0G"), 0},
                          Case{SystemMetrics::make(Instant{1}, 1, 20ull << 30, 16ull << 30), QStringLiteral("100%"),
                               QStringLiteral("20.0G / 16.0G"), 1}}) {
        SCOPED_TRACE(c.cpu.toStdString());
        fixture.restart();
        fixture.harness.metrics = c.metrics;
        open(ManagerTab::appsAndResources);
        EXPECT_EQ(apps().cpuRow()->title(), QStringLiteral("当前 CPU"));
        EXPECT_EQ(apps().cpuRow()->valueText(), c.cpu);
        // The CPU bar takes the sample's ratio as it is.
        EXPECT_DOUBLE_EQ(apps().cpuRow()->ratio(), c.metrics.cpuUsageRatio);
        EXPECT_EQ(apps().memoryRow()->title(), QStringLiteral("当前内存"));
        EXPECT_EQ(apps().memoryRow()->valueText(), c.memory);
        EXPECT_DOUBLE_EQ(apps().memoryRow()->ratio(), c.memoryRatio);
    }
}

TEST_F(ConsoleTabsTest, ChipsListTheRunningAppsAndAClickActivatesWithTheConsoleOpen) {
    // Three applications, pids 10 to 12, with pid 11 (Terminal) frontmost.
    fixture.applications = {application(10, "Editor"), application(11, "Terminal"), application(12, "Browser")};
    fixture.frontmost = 11;
    open(ManagerTab::appsAndResources);
    EXPECT_EQ(apps().listHeader()->text(), QStringLiteral("当前活跃窗口 (3)"));
    const auto& chips = apps().chips();
    ASSERT_EQ(chips.size(), 3u);
    std::vector<std::string> names;
    for (AppChip* chip : chips) names.push_back(chip->item().name);
    // Terminal comes first because it is frontmost, and only that chip is marked active.
    EXPECT_EQ(names, (std::vector<std::string>{"Terminal", "Editor", "Browser"})) << "the store's order";
    EXPECT_TRUE(chips[0]->item().isActive);
    EXPECT_FALSE(chips[1]->item().isActive);
    // Chips are sized to their own size hint.
    EXPECT_EQ(chips[0]->height(), chips[0]->sizeHint().height());

    QTest::mouseClick(chips[2], Qt::LeftButton);
    // Clicking Browser activates pid 12, and the console stays open.
    EXPECT_EQ(fixture.harness.workspace->activations, std::vector<int32_t>{12});
    EXPECT_TRUE(view->isVisible());

    // A quit application is gone after "刷新列表"; an empty list leaves the header at 0.
    fixture.harness.workspace->applications.erase(fixture.harness.workspace->applications.begin());
    apps().refreshButton()->click();
    EXPECT_EQ(apps().chips().size(), 2u);
    EXPECT_EQ(apps().listHeader()->text(), QStringLiteral("当前活跃窗口 (2)"));
    fixture.harness.workspace->applications.clear();
    apps().refreshButton()->click();
    EXPECT_TRUE(apps().chips().empty());
    EXPECT_EQ(apps().listHeader()->text(), QStringLiteral("当前活跃窗口 (0)"));
}

// An ordinary wheel turned over a strip wider than its view moves it sideways, in both the
// console and the popover.
TEST_F(ConsoleTabsTest, VerticalWheelScrollsTheConsoleStripSideways) {
    // Fourteen applications with long names make the chip strip wider than the 760-pixel window.
    for (int32_t pid = 10; pid < 24; ++pid) {
        fixture.applications.push_back(application(pid, "Application with a long name " + std::to_string(pid)));
    }
    open(ManagerTab::appsAndResources);
    QScrollBar* bar = apps().chipStrip()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the strip must be wider than its view";
    ASSERT_EQ(bar->value(), 0);
    // Chip 1 lies inside the visible part of the strip at scroll position 0.
    wheelDown(apps().chipStrip(), apps().chips()[1]);
    EXPECT_GT(bar->value(), 0);
    const int moved = bar->value();
    // Two hundred notches are more than the strip needs to reach its end, so the scroll bar must
    // stop at its maximum.
    for (int i = 0; i < 200; ++i) wheelDown(apps().chipStrip(), apps().chips()[1]);
    EXPECT_EQ(bar->value(), bar->maximum()) << "it stops at the end";
    // The first notch moved the strip only part of the way.
    EXPECT_GT(bar->maximum(), moved);

    // A strip that fits leaves the wheel to the page.
    fixture.harness.workspace->applications.resize(2);
    apps().refreshButton()->click();
    // The old chips go on the next turns of the event loop, and the strip shrinks after them.
    ASSERT_TRUE(testing::waitUntil([&] { return apps().chipStrip()->horizontalScrollBar()->maximum() == 0; }));
    // With no overflow the strip does not accept the wheel, so the event can go on to the page.
    EXPECT_FALSE(wheelDown(apps().chipStrip(), apps().chips()[0]));
}

TEST_F(ConsoleTabsTest, VerticalWheelScrollsThePopoverStripSideways) {
    // The popover is built on its own harness, without the console fixture or the view.
    testing::StoreHarness harness;
    for (int32_t pid = 10; pid < 24; ++pid) {
        // Fourteen tiles are enough to make the popover's strip overflow.
        harness.workspace->applications.push_back(application(pid, "App"));
    }
    harness.build();
    harness.refresh();
    StatusPopoverView popover(*harness.store, {});
    popover.show();
    QCoreApplication::processEvents();
    // The strip is found by its object name.
    auto* strip = popover.findChild<QScrollArea*>(QStringLiteral("appsStrip"));
    ASSERT_NE(strip, nullptr);
    QScrollBar* bar = strip->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const auto tiles = popover.findChildren<RunningAppTile*>();
    ASSERT_FALSE(tiles.isEmpty());
    wheelDown(strip, tiles.front());
    EXPECT_GT(bar->value(), 0);
}

}  // namespace
}  // namespace halvorn
