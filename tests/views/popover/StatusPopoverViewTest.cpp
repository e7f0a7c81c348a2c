/*
 * Tests the status popover against a store built on fakes: header texts, digit styling, detail and
 * scope lines, the calibration editor, chart hover, the scope control, buttons, app tiles and
 * resource rows. Most tests go through open(), which builds the store, ends a scan and only then
 * builds the view. open() also logs the close callback and the console signal into `events`, so
 * their order can be checked. One test calls the PopoverTexts formatters directly with no view.
 * Children are found by object name, so renaming one in the view breaks these lookups.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QEnterEvent>
#include <QScrollArea>
#include <QSlider>
#include <QTest>

#include "components/ActivityBar.h"
#include "components/ActivityBarChart.h"
#include "components/GlassButton.h"
#include "components/GlidingSegmentedControl.h"
#include "components/ResourceBarRow.h"
#include "components/TextLine.h"
#include "popover/CalibrationBadge.h"
#include "popover/PopoverTexts.h"
#include "popover/RunningAppTile.h"
#include "popover/StatusPopoverView.h"
#include "views/popover/PopoverFixture.h"

namespace halvorn {
namespace {

class PopoverTest : public ::testing::Test {
protected:
    // Building, then refreshing, then constructing means the view's first snapshot already
    // reflects the fixture's records; the close callback logs "close" and the console signal logs
    // "console".
    StatusPopoverView& open() {
        fixture.build();
        fixture.refresh();
        view = std::make_unique<StatusPopoverView>(*fixture.store, [this] { events.push_back("close"); });
        QObject::connect(view.get(), &StatusPopoverView::openManagerRequested, [this] { events.push_back("console"); });
        return *view;
    }
    // Returns "<missing>" instead of dereferencing null, so an absent child shows up as a failed
    // text comparison rather than a crash.
    QString text(const char* name) const {
        const auto* line = view->findChild<TextLine*>(QString::fromLatin1(name));
        return line ? line->text() : QStringLiteral("<missing>");
    }
    // Yields nullptr when no button has that name, and callers use the result directly.
    GlassButton* button(const char* name) const { return view->findChild<GlassButton*>(QString::fromLatin1(name)); }

    // Declared before `view`, so the view is destroyed first, while the store it was given still
    // exists.
    testing::PopoverFixture fixture;
    std::unique_ptr<StatusPopoverView> view;
    std::vector<std::string> events;
};

// With no records the state reads idle and the badge names the Pro preset as an estimate.
TEST_F(PopoverTest, FixedSizeAndHeader) {
    open();
    EXPECT_EQ(view->size(), QSize(352, 488));
    EXPECT_EQ(text("title"), QStringLiteral("Halvorn"));
    EXPECT_EQ(text("stateText"), QStringLiteral("· 待机"));
    EXPECT_EQ(view->findChild<CalibrationBadge*>()->text(), QStringLiteral("Pro 估算"));
    EXPECT_EQ(button("powerButton")->toolTip(), QStringLiteral("停用状态栏并恢复系统原状"));
    EXPECT_EQ(button("consoleButton")->text(), QStringLiteral("控制台"));
}

// Figures are set with tabular digits so they do not jitter as they change; prose is not.
TEST_F(PopoverTest, FiguresAreTabularProseIsNot) {
    open();
    // Each object name is paired with whether its line is expected to use tabular digits.
    for (const auto& [name, tabular] : std::vector<std::pair<const char*, bool>>{{"tokensFigure", true},
                                                                                 {"detailLine", true},
                                                                                 {"scopeStatus", true},
                                                                                 {"memoryTotal", true},
                                                                                 {"appsCount", true},
                                                                                 {"syncValue", true},
                                                                                 {"title", false},
                                                                                 {"stateText", false},
                                                                                 {"tokensCaption", false},
                                                                                 {"resourcesTitle", false}}) {
        const auto* line = view->findChild<TextLine*>(QString::fromLatin1(name));
        // A missing line ends the test here, and the streamed name says which one.
        ASSERT_NE(line, nullptr) << name;
        EXPECT_EQ(line->tabularDigits(), tabular) << name;
    }
}

// With no records every total is zero, and the cache hit reads 0% instead of failing on an empty
// ratio.
TEST_F(PopoverTest, NoTokensInScopeShowsZeroCacheHit) {
    open();
    EXPECT_EQ(text("detailLine"), QStringLiteral("缓存命中 0% · 输入 0 / 输出 0"));
    EXPECT_EQ(text("scopeStatus"), QStringLiteral("0 步 · 0"));
    EXPECT_EQ(text("tokensFigure"), QStringLiteral("0"));
}

TEST_F(PopoverTest, PendingRecoveryShowsTheRecoveryLine) {
    fixture.addConversation({1000, 3000}, 120);  // 750 + 2250 input, 3 × that from the cache
    open();
    // The older step leaves the window 18000 - 180 s from now: 4h 57m.
    EXPECT_EQ(text("detailLine"), QStringLiteral("回血 4h 57m · 缓存 75%"));
    // 1000 splits into 750 input and 250 output, 3000 into 2250 and 750; the step total 4000
    // prints as 4.0K, and 9000 cache reads against 3000 input give the 75%.
    EXPECT_EQ(text("scopeStatus"), QStringLiteral("2 步 · 4.0K"));
    // A newest step 120 s old still leaves the state idle; the next test shows 30 s is active.
    EXPECT_EQ(text("stateText"), QStringLiteral("· 待机"));
    EXPECT_EQ(text("tokensFigure"), QStringLiteral("4.0K"));
}

TEST_F(PopoverTest, ActiveConversationShowsTheActiveState) {
    fixture.addConversation({1000}, 30);
    open();
    EXPECT_EQ(text("stateText"), QStringLiteral("· 活跃"));
}

// totals hold 1200 input, 3600 cache reads, 300 output and 7 steps; the status sums input and
// output, 1200 + 300 = 1.5K.
TEST(PopoverTexts, DetailAndStatusTexts) {
    QuotaSnapshot snapshot = QuotaSnapshot::empty();
    TokenTotals totals{1200, 3600, 300, 7};
    EXPECT_EQ(PopoverTexts::detailLineText(snapshot, totals), QStringLiteral("缓存命中 75% · 输入 1.2K / 输出 300"));
    // Once a recovery time is set the line switches to the recovery form, and 7500 s prints as 2h
    // 5m.
    snapshot.nextRecoveryInSeconds = 7500;
    EXPECT_EQ(PopoverTexts::detailLineText(snapshot, totals), QStringLiteral("回血 2h 5m · 缓存 75%"));
    EXPECT_EQ(PopoverTexts::scopeStatusText(totals, std::nullopt), QStringLiteral("7 步 · 1.5K"));
    // When a bucket is passed, its label and its figure 800 replace the step count and totals.
    const TimeBucket bucket{3, "14:20", Instant{}, Instant{}, 800, 2};
    EXPECT_EQ(PopoverTexts::scopeStatusText(totals, bucket), QStringLiteral("14:20 · 800"));
    snapshot.isCalibrated = true;
    EXPECT_EQ(PopoverTexts::calibrationBadgeText(snapshot, QuotaPreset::ultra5x), QStringLiteral("已同步校准"));
    snapshot.isCalibrated = false;
    EXPECT_EQ(PopoverTexts::calibrationBadgeText(snapshot, QuotaPreset::ultra5x), QStringLiteral("Ultra 5x 估算"));
    // Zero total memory prints 0.0G and 0% rather than dividing by zero, and a CPU fraction of 0.5
    // prints as 50%.
    const SystemMetrics noMemory = SystemMetrics::make(Instant{}, 0.5, 100, 0);
    EXPECT_EQ(PopoverTexts::memoryValueText(noMemory), QStringLiteral("0.0G (0%)"));
    EXPECT_EQ(PopoverTexts::memoryTotalText(noMemory), QStringLiteral("共 0.0G 内存"));
    EXPECT_EQ(PopoverTexts::cpuValueText(noMemory), QStringLiteral("50%"));
}

TEST_F(PopoverTest, CalibrateSeedsTheEditorFromTheSnapshot) {
    fixture.addConversation({3660000}, 600);  // 36.6 % of the Pro budget used
    open();
    ASSERT_NEAR(fixture.store->snapshot().remainingRatio, 0.634, 1e-9);
    auto* editor = view->findChild<QWidget*>(QStringLiteral("syncEditor"));
    EXPECT_FALSE(view->showSyncEditor());
    EXPECT_TRUE(editor->isHidden());
    // While the editor is closed the draft holds 80, not the snapshot's figure.
    EXPECT_DOUBLE_EQ(view->syncPercentDraft(), 80);

    button("calibrateButton")->click();
    EXPECT_TRUE(view->showSyncEditor());
    EXPECT_FALSE(editor->isHidden());
    // Opening seeds the draft from the remaining ratio, 0.634 becoming 63.
    EXPECT_DOUBLE_EQ(view->syncPercentDraft(), 63);
    EXPECT_EQ(text("syncValue"), QStringLiteral("63%"));
    EXPECT_EQ(button("calibrateButton")->text(), QStringLiteral("收起"));

    // Moving the slider writes straight into the draft.
    view->findChild<QSlider*>()->setValue(40);
    EXPECT_DOUBLE_EQ(view->syncPercentDraft(), 40);
    button("calibrateButton")->click();  // closing reseeds as well
    EXPECT_FALSE(view->showSyncEditor());
    EXPECT_DOUBLE_EQ(view->syncPercentDraft(), 63);
    EXPECT_EQ(button("calibrateButton")->text(), QStringLiteral("校准%"));
}

// The editor opens while the store has been built but has not yet scanned.
TEST_F(PopoverTest, EditorOpenedBeforeTheFirstScanTakesTheScannedFigure) {
    fixture.addConversation({3660000}, 600);  // 36.6 % of the Pro budget used
    fixture.build();                          // no scan has ended yet
    view = std::make_unique<StatusPopoverView>(*fixture.store, [] {});
    button("calibrateButton")->click();
    // With no scan finished the draft seeds at 100 and apply stays disabled.
    EXPECT_DOUBLE_EQ(view->syncPercentDraft(), 100);
    EXPECT_FALSE(button("applyButton")->isEnabled());

    // Ending the scan reseeds the already open editor: the draft, the value text and the slider
    // all follow to 63, and apply becomes enabled.
    fixture.refresh();
    EXPECT_DOUBLE_EQ(view->syncPercentDraft(), 63);
    EXPECT_EQ(text("syncValue"), QStringLiteral("63%"));
    EXPECT_EQ(view->findChild<QSlider*>()->value(), 63);
    ASSERT_TRUE(button("applyButton")->isEnabled());
    button("applyButton")->click();
    // Apply stores the draft percent in the settings.
    EXPECT_EQ(fixture.store->settings().syncedRemainingPercent, 63.0);
}

// 12000000 tokens overrun the Pro budget, so the remaining ratio bottoms out at 0.
TEST_F(PopoverTest, ExhaustedQuotaSeedsOneAndApplyPassesZero) {
    fixture.addConversation({12000000}, 600);
    open();
    ASSERT_EQ(fixture.store->snapshot().remainingRatio, 0);
    button("calibrateButton")->click();
    // An exhausted quota seeds 1, yet the slider can still be set to 0, and apply stores that 0.
    EXPECT_DOUBLE_EQ(view->syncPercentDraft(), 1);
    view->findChild<QSlider*>()->setValue(0);
    button("applyButton")->click();
    EXPECT_FALSE(view->showSyncEditor());
    EXPECT_EQ(fixture.store->settings().syncedRemainingPercent, 0.0);
    // After apply the editor closes and the badge reports a synced calibration.
    EXPECT_EQ(view->findChild<CalibrationBadge*>()->text(), QStringLiteral("已同步校准"));
}

TEST_F(PopoverTest, ScopeChangeDropsTheHoveredBucket) {
    fixture.addConversation({1000, 2000, 3000}, 300);
    open();
    auto* chart = view->findChild<ActivityBarChart*>();
    // The default scope shows 15 bars; three steps 60 s apart, the newest 300 s old, are expected
    // together in one bucket totalling 6.0K.
    ASSERT_EQ(chart->bars().size(), 15u);
    const auto& series = fixture.store->currentScopeBuckets();
    const auto busy =
        std::find_if(series.begin(), series.end(), [](const TimeBucket& b) { return b.actualTokens > 0; });
    ASSERT_NE(busy, series.end());
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    // Bar i stands for bucket i, so the first non-empty bucket's index picks the bar that receives
    // the enter event.
    QCoreApplication::sendEvent(chart->bars()[static_cast<size_t>(busy - series.begin())], &enter);
    ASSERT_TRUE(view->hoveredBucket());
    EXPECT_EQ(*view->hoveredBucket(), *busy);
    EXPECT_EQ(text("scopeStatus"), QString::fromStdString(busy->label) + QStringLiteral(" · 6.0K"));

    // Changing scope clears hover in both the view and the chart, rebuilds 24 bars for today and
    // puts the status back on step totals.
    fixture.store->setSelectedScope(ChartScope::today);
    EXPECT_FALSE(view->hoveredBucket());
    EXPECT_FALSE(chart->hoveredBucket());
    EXPECT_EQ(chart->bars().size(), 24u);
    EXPECT_EQ(text("scopeStatus"), QStringLiteral("3 步 · 6.0K"));
}

TEST_F(PopoverTest, ScopeControlWritesTheStore) {
    open();
    view->show();
    auto* control = view->findChild<GlidingSegmentedControl*>();
    // The binding runs both ways: segment 2 writes seven days to the store, and setting today
    // moves the control to index 1.
    QTest::mouseClick(control, Qt::LeftButton, {}, control->segmentRect(2).center().toPoint());
    EXPECT_EQ(fixture.store->selectedScope(), ChartScope::sevenDays);
    fixture.store->setSelectedScope(ChartScope::today);
    EXPECT_EQ(control->currentIndex(), 1);
}

// Close runs before the console signal, while the power button only closes and turns the status
// bar setting off.
TEST_F(PopoverTest, ButtonsCloseFirstThenAct) {
    open();
    button("consoleButton")->click();
    EXPECT_EQ(events, (std::vector<std::string>{"close", "console"}));
    events.clear();
    button("powerButton")->click();
    EXPECT_EQ(events, (std::vector<std::string>{"close"}));
    EXPECT_FALSE(fixture.store->settings().isStatusBarEnabled);
}

// Twenty applications with pids 10 to 29 are added, and pid 12 is made frontmost.
TEST_F(PopoverTest, TwentyApplicationsShowFourteenTilesAndCountTwenty) {
    for (int32_t pid = 10; pid < 30; ++pid) {
        fixture.applications.push_back(
            testing::PopoverFixture::application(pid, "App " + std::to_string(pid), Qt::gray));
    }
    fixture.frontmost = 12;
    open();
    const auto tiles = view->findChildren<RunningAppTile*>();
    // At most 14 tiles are built, while the count text still reports all 20.
    ASSERT_EQ(tiles.size(), 14);
    EXPECT_EQ(text("appsCount"), QStringLiteral("点击图标快速切换 · 20"));
    EXPECT_TRUE(view->findChild<TextLine*>(QStringLiteral("emptyAppsText"))->isHidden());
    EXPECT_EQ(tiles.front()->toolTip(), QStringLiteral("切换到 App 12"));  // the front one comes first
    EXPECT_TRUE(tiles.front()->item().isActive);

    // Clicking a tile closes the popover and asks the workspace to activate exactly that tile's
    // id.
    tiles[3]->click();
    EXPECT_EQ(events, (std::vector<std::string>{"close"}));
    ASSERT_EQ(fixture.workspace->activations.size(), 1u);
    EXPECT_EQ(fixture.workspace->activations.front(), tiles[3]->item().id);
}

// With no applications the empty text shows, the strip hides and the count reads 0.
TEST_F(PopoverTest, NoApplicationsShowsTheEmptyText) {
    open();
    EXPECT_TRUE(view->findChildren<RunningAppTile*>().isEmpty());
    const auto* empty = view->findChild<TextLine*>(QStringLiteral("emptyAppsText"));
    EXPECT_FALSE(empty->isHidden());
    EXPECT_EQ(empty->text(), QStringLiteral("暂无其他运行中的桌面应用"));
    EXPECT_TRUE(view->findChild<QScrollArea*>(QStringLiteral("appsStrip"))->isHidden());
    EXPECT_EQ(text("appsCount"), QStringLiteral("点击图标快速切换 · 0"));
}

TEST_F(PopoverTest, ResourcesFollowTheMetrics) {
    // Metrics are rebuilt at a zero instant: CPU 0.42 prints 42%, and 6 of 16 GiB is 37.5%, shown
    // as 38%.
    fixture.metrics = SystemMetrics::make(Instant{}, 0.42, 6ull << 30, 16ull << 30);
    open();
    EXPECT_EQ(text("memoryTotal"), QStringLiteral("共 16.0G 内存"));
    EXPECT_EQ(view->findChild<ResourceBarRow*>(QStringLiteral("cpuRow"))->valueText(), QStringLiteral("42%"));
    EXPECT_EQ(view->findChild<ResourceBarRow*>(QStringLiteral("memoryRow"))->valueText(), QStringLiteral("6.0G (38%)"));
}

}  // namespace
}  // namespace halvorn
