/*
 * Tests the console window's shell, its overview tab and its quota tab. It covers the sidebar and
 * tab switching through the store, the status card, and the preview banner. It covers the
 * overview's switches, launch-at-login handling and wording, and the quota summary, tier, budget
 * and sync controls. Each test opens a ManagerWindowView over a ConsoleFixture store; the view's
 * reset-position callback counts into capsuleResets. fixture.defaults counts persisted writes and
 * keeps the raw stored values, so tests can check how often something was saved and under which
 * key. fixture.login records register and unregister calls and can be told to refuse registering.
 */
#include <gtest/gtest.h>

#include <optional>

#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include "components/GlassButton.h"
#include "components/GlidingSegmentedControl.h"
#include "components/StatusDot.h"
#include "components/TextLine.h"
#include "console/AppearanceTab.h"
#include "console/AppsResourcesTab.h"
#include "console/BudgetSlider.h"
#include "console/ConsoleTexts.h"
#include "console/ManagerWindowView.h"
#include "console/MockMenuBar.h"
#include "console/OverviewTab.h"
#include "console/PreviewBanner.h"
#include "console/QuotaTab.h"
#include "console/SectionCard.h"
#include "console/SidebarTabButton.h"
#include "console/StatusCard.h"
#include "console/ToggleRow.h"
#include "console/ToggleSwitch.h"
#include "model/StatusFigures.h"
#include "text/TokenFormatter.h"
#include "views/console/ConsoleFixture.h"

namespace halvorn {
namespace {

class ConsoleTest : public ::testing::Test {
protected:
    // Same steps as the tab tests: build, refresh, select the tab, then construct the view, size
    // it, show it and pump events. The view's callback counts how many times the capsule position
    // was reset.
    ManagerWindowView& open(ManagerTab tab = ManagerTab::overview) {
        fixture.build();
        fixture.refresh();
        fixture.store->setSelectedManagerTab(tab);
        view = std::make_unique<ManagerWindowView>(*fixture.store, [this] { ++capsuleResets; });
        view->resize(760, 520);
        view->show();
        QCoreApplication::processEvents();
        return *view;
    }
    OverviewTab& overview() const { return *qobject_cast<OverviewTab*>(view->tabContent()); }
    QuotaTab& quota() const { return *qobject_cast<QuotaTab*>(view->tabContent()); }
    // Returns the first overview toggle row whose title matches exactly, or nullptr if there is
    // none. It relies on the overview tab being the one shown.
    ToggleRow* row(const QString& title) const {
        for (ToggleRow* candidate : overview().toggleRows()) {
            if (candidate->title() == title) return candidate;
        }
        return nullptr;
    }
    static void tap(GlidingSegmentedControl* control, int index) {
        QTest::mouseClick(control, Qt::LeftButton, {}, control->segmentRect(index).center().toPoint());
    }
    const QuotaSettings& settings() const { return fixture.store->settings(); }

    testing::ConsoleFixture fixture;
    std::unique_ptr<ManagerWindowView> view;
    // Incremented by the view's reset-position callback.
    int capsuleResets = 0;
};

// --- the shell -------------------------------------------------------------------------------

TEST_F(ConsoleTest, SidebarListsTheFourTabsInOrderAndHighlightsTheSelectedOne) {
    // The view opens on the quota tab, so the check below proves the selection follows the store
    // and is not always the first button.
    open(ManagerTab::quota);
    const ManagerTab order[] = {ManagerTab::overview, ManagerTab::appearance, ManagerTab::appsAndResources,
                                ManagerTab::quota};
    int previousY = -1;
    for (ManagerTab tab : order) {
        SidebarTabButton* button = view->tabButton(tab);
        // The button y positions must strictly increase, which fixes the order top to bottom.
        EXPECT_GT(button->y(), previousY);
        previousY = button->y();
        EXPECT_EQ(button->isSelected(), tab == ManagerTab::quota);
    }
    EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("sidebar"))->width(), 204);
    EXPECT_EQ(view->tabButton(ManagerTab::overview)->text(), QStringLiteral("总控与预览"));
}

TEST_F(ConsoleTest, TabsSwitchThroughTheStoreAndTheSelectedOneChangesNothing) {
    open();
    // Opened on overview, clicking the overview button again must emit no change and must keep the
    // same content widget rather than rebuild it.
    QSignalSpy changes(fixture.store.get(), &AppStateStore::selectedManagerTabChanged);
    QWidget* before = view->tabContent();
    view->tabButton(ManagerTab::overview)->click();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(view->tabContent(), before);

    view->tabButton(ManagerTab::quota)->click();
    EXPECT_EQ(fixture.store->selectedManagerTab(), ManagerTab::quota);
    EXPECT_NE(qobject_cast<QuotaTab*>(view->tabContent()), nullptr);
    EXPECT_TRUE(view->tabButton(ManagerTab::quota)->isSelected());
    EXPECT_FALSE(view->tabButton(ManagerTab::overview)->isSelected());
    view->tabButton(ManagerTab::appearance)->click();
    EXPECT_NE(qobject_cast<AppearanceTab*>(view->tabContent()), nullptr);
    view->tabButton(ManagerTab::appsAndResources)->click();
    EXPECT_NE(qobject_cast<AppsResourcesTab*>(view->tabContent()), nullptr);
}

TEST_F(ConsoleTest, StatusCardStates) {
    struct Case {
        bool statusItem;
        bool capsule;
        const char* text;
        bool dotActive;
        bool offersDisable;
    };
    // Disable is offered whenever either surface is on, and enable only when both are off. The
    // status text and the dot follow the status item alone.
    const Case cases[] = {
        {true, false, "状态栏增强已启用", true, true},
        {true, true, "状态栏增强已启用", true, true},
        {false, true, "已恢复系统默认状态栏", false, true},
        {false, false, "已恢复系统默认状态栏", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + std::string(c.capsule ? " capsule" : ""));
        fixture.restart();
        fixture.initialSettings.isStatusBarEnabled = c.statusItem;
        fixture.initialSettings.showFloatingHUD = c.capsule;
        open();
        StatusCard* card = view->statusCard();
        EXPECT_EQ(card->stateText()->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(card->dot()->isActive(), c.dotActive);
        EXPECT_EQ(card->disableButton()->isVisibleTo(card), c.offersDisable);
        EXPECT_EQ(card->enableButton()->isVisibleTo(card), !c.offersDisable);
        // The enable button keeps its prominent style in every state.
        EXPECT_TRUE(card->enableButton()->isProminent());
        (c.offersDisable ? card->disableButton() : card->enableButton())->click();
        // Disabling turns both surfaces off; enabling turns only the status item back on.
        EXPECT_EQ(settings().isStatusBarEnabled, !c.offersDisable);
        EXPECT_FALSE(settings().showFloatingHUD);
        // After the click the buttons swap: enable shows exactly when it was disable that was
        // offered.
        EXPECT_EQ(card->enableButton()->isVisibleTo(card), c.offersDisable);
    }
}

TEST_F(ConsoleTest, PreviewBannerShowsTheComposedImageAlsoWhileTheStatusItemIsOff) {
    fixture.initialSettings.isStatusBarEnabled = false;
    open();
    PreviewBanner* banner = view->previewBanner();
    EXPECT_EQ(banner->mountState()->text(), QStringLiteral("预览模式（当前未挂载到系统状态栏）"));
    const QImage& image = banner->menuBar()->statusImage();
    ASSERT_FALSE(image.isNull());
    // The composed image is 22 device-independent pixels high, and is drawn at exactly its own
    // size.
    EXPECT_EQ(image.deviceIndependentSize().height(), 22);
    EXPECT_EQ(banner->menuBar()->statusImageRect().size(), image.deviceIndependentSize());

    // No events are pumped here, so the mount text updates as part of the setter itself.
    fixture.store->settingsStore().setStatusBarEnabled(true);
    EXPECT_EQ(banner->mountState()->text(), QStringLiteral("已在顶部状态栏生效"));
    // A module switched off narrows the picture at once.
    const double wide = banner->menuBar()->statusImage().deviceIndependentSize().width();
    QuotaSettings next = settings();
    next.showResourcesInBar = false;
    fixture.store->settingsStore().setSettings(next);
    EXPECT_LT(banner->menuBar()->statusImage().deviceIndependentSize().width(), wide);
}

TEST_F(ConsoleTest, SeedsTheSyncSliderAndTheLaunchSwitchWhenFirstShown) {
    struct Case {
        double syncedPercent;
        double seeded;
    };
    // The remaining ratio comes from a calibration, so each case sets it exactly.
    for (const Case c : {Case{0, 1}, Case{0.4, 1}, Case{63.5, 64}, Case{100, 100}}) {
        SCOPED_TRACE(c.syncedPercent);
        fixture.restart();
        fixture.initialSettings.syncedRemainingPercent = c.syncedPercent;
        // The calibration is one minute old.
        fixture.initialSettings.syncTimestamp = fixture.now - 60;
        fixture.build();
        // The fake login item reports enabled before the refresh and before the view exists, so
        // the seeded launch switch must read on.
        fixture.login->enabled = true;
        fixture.refresh();
        view = std::make_unique<ManagerWindowView>(*fixture.store, [] {});
        EXPECT_FALSE(view->isSeeded());
        // Before the first show the draft holds 80, not the calibration, and the view reports
        // itself unseeded.
        EXPECT_EQ(view->drafts().sync.percent, 80);
        view->show();
        EXPECT_EQ(view->drafts().sync.percent, c.seeded);
        EXPECT_TRUE(view->drafts().launchAtLogin);
        EXPECT_TRUE(overview().launchAtLoginSwitch()->isChecked());
    }
}

// --- the overview tab --------------------------------------------------------------------------

TEST_F(ConsoleTest, EachSwitchWritesItsFieldOnce) {
    struct Case {
        const char* title;
        // A pointer to the bool field that the titled switch writes.
        bool QuotaSettings::*field;
    };
    const Case cases[] = {
        {"启用顶部状态栏插件", &QuotaSettings::isStatusBarEnabled},
        {"启用桌面悬浮条 (HUD)", &QuotaSettings::showFloatingHUD},
        {"主图标", &QuotaSettings::showMainIcon},
        {"Morvanta 额度消耗", &QuotaSettings::showQuotaInBar},
        {"系统资源占用 (CPU / 内存)", &QuotaSettings::showResourcesInBar},
        {"正在运行的应用图标", &QuotaSettings::showRunningAppsInBar},
        {"关闭本窗口后在任务栏隐藏图标", &QuotaSettings::hideDockWhenClosed},
    };
    open();
    // And the quota alerts switch, which is not a settings field.
    ASSERT_EQ(overview().toggleRows().size(), std::size(cases) + 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ToggleRow* toggle = row(QString::fromUtf8(c.title));
        ASSERT_NE(toggle, nullptr);
        // Two flips per switch test both directions and end back on the default.
        for (int flip = 0; flip < 2; ++flip) {
            const QuotaSettings before = settings();
            const int writes = fixture.defaults->writes;
            EXPECT_EQ(toggle->isOn(), before.*c.field);
            toggle->toggle()->click();
            QuotaSettings expected = before;
            // Only the switch's own field changes, and each click is persisted exactly once.
            expected.*c.field = !(before.*c.field);
            EXPECT_EQ(settings(), expected);
            EXPECT_EQ(fixture.defaults->writes, writes + 1);
            EXPECT_EQ(toggle->isOn(), expected.*c.field);
        }
    }
}

TEST_F(ConsoleTest, QuotaAlertsSwitchIsOnByDefaultAndKeptBesideTheSettings) {
    open();
    ToggleRow* toggle = row(QStringLiteral("额度提醒"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isOn());
    const QuotaSettings before = settings();
    // The raw settings document as stored, before the click, for comparing after it.
    const auto document = fixture.defaults->inner.value(SettingsStore::settingsKey);
    toggle->toggle()->click();
    EXPECT_FALSE(fixture.store->settingsStore().quotaAlertsEnabled());
    // The alerts flag is stored under its own key as JSON false.
    EXPECT_EQ(fixture.defaults->inner.value(SettingsStore::quotaAlertsKey), nlohmann::json(false));
    EXPECT_EQ(settings(), before);
    EXPECT_EQ(fixture.defaults->inner.value(SettingsStore::settingsKey), document) << "not in the settings document";
    // Changed elsewhere, the switch follows.
    fixture.store->settingsStore().setQuotaAlertsEnabled(true);
    EXPECT_TRUE(toggle->isOn());
}

TEST_F(ConsoleTest, StatusItemSwitchFollowsChangesMadeElsewhere) {
    open();
    ToggleRow* toggle = row(QStringLiteral("启用顶部状态栏插件"));
    // Turns everything off from outside the tab; the switch follows this and monitoring stops.
    fixture.store->settingsStore().disableAllAndRestoreSystemState();
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(fixture.store->isMonitoringActive());
    toggle->toggle()->click();
    EXPECT_TRUE(settings().isStatusBarEnabled);
    // Turning the status item back on from the switch also resumes monitoring.
    EXPECT_TRUE(fixture.store->isMonitoringActive());
}

TEST_F(ConsoleTest, ResetPositionButtonExistsOnlyWhileTheCapsuleIsOn) {
    open();
    // The floating HUD is off by default, so the reset-position row starts hidden.
    EXPECT_FALSE(overview().resetPositionRow()->isVisibleTo(view.get()));
    row(QStringLiteral("启用桌面悬浮条 (HUD)"))->toggle()->click();
    ASSERT_TRUE(overview().resetPositionRow()->isVisibleTo(view.get()));
    overview().resetPositionButton()->click();
    // The button runs the view's callback exactly once.
    EXPECT_EQ(capsuleResets, 1);
    row(QStringLiteral("启用桌面悬浮条 (HUD)"))->toggle()->click();
    EXPECT_FALSE(overview().resetPositionRow()->isVisibleTo(view.get()));
}

// Every text the tabs show speaks of this desktop: no other system's names, and the lines that
// once named them read as written here.
TEST_F(ConsoleTest, TextsNameThisDesktop) {
    // The mock menu titles and the launch-at-login failure note are added by hand, alongside every
    // TextLine and QLabel of each tab.
    QStringList shown{MockMenuBar::menuTitles(), QString::fromUtf8(SettingsStore::launchAtLoginFailureNote)};
    for (ManagerTab tab :
         {ManagerTab::overview, ManagerTab::appearance, ManagerTab::appsAndResources, ManagerTab::quota}) {
        fixture.restart();
        // Each tab is opened on a freshly built store, so only the shown tab's widgets are
        // collected each time.
        open(tab);
        for (const TextLine* line : view->findChildren<TextLine*>()) shown << line->text();
        for (const QLabel* label : view->findChildren<QLabel*>()) shown << label->text();
    }
    const char* const expected[] = {
        "随时启用 Halvorn 状态栏插件，或一键停用彻底恢复桌面原始面板",
        "在桌面角落常驻一条轻量级液态玻璃信息胶囊，适合面板空间紧张的桌面",
        "原生 /proc 采样，零额外子进程开销",
        "显示动态额度环、内置图标或自定义图片",
        "关闭本窗口后在任务栏隐藏图标",
        "仅保留状态栏入口，保持任务栏整洁",
        "实时显示本机的 CPU 与物理内存负载",
        "在状态栏中隐藏「文件管理器」",
        "自动跟随系统面板浅色/深色主题着色",
        "无法写入 ~/.config/autostart，请检查该文件夹的权限后再开启自启",
        "  文件  编辑  视图",
    };
    // Each expected line must appear exactly as written, not only as part of a longer text.
    for (const char* text : expected) EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text;
    static const QRegularExpression otherSystem(
        QStringLiteral("macOS|\\bMac\\b|Mach|Dock|程序坞|Finder|访达|SF Symbol|\\.app\\b|刘海|菜单栏|应用程序」|⌘"));
    // Every collected text is checked, including the menu titles and the failure note.
    for (const QString& text : shown) EXPECT_FALSE(otherSystem.match(text).hasMatch()) << text.toStdString();
}

TEST_F(ConsoleTest, LaunchAtLoginEndsOnWhatThePlatformReports) {
    struct Case {
        bool refuse;
        std::vector<std::string> calls;
        bool endsOn;
        bool noteShown;
    };
    const Case cases[] = {
        // Accepted: one request, the read-back agrees, nothing runs again.
        {false, {"register"}, true, false},
        // Refused: the read-back (off) is itself a change and runs the handler once more, which
        // finds nothing to unregister; the switch ends off and the refusal's note stays.
        {true, {"register"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refuse);
        fixture.restart();
        open();
        // Refusal is set after open, so it changes only the click below and not the initial
        // seeding.
        fixture.login->refuseRegister = c.refuse;
        ToggleSwitch* toggle = overview().launchAtLoginSwitch();
        EXPECT_FALSE(overview().launchAtLoginNote()->isVisibleTo(view.get()));
        toggle->click();
        // Neither case calls unregister: a refused request never registered anything, so there is
        // nothing to undo.
        EXPECT_EQ(fixture.login->calls, c.calls);
        EXPECT_EQ(toggle->isChecked(), c.endsOn);
        // The view's draft ends on the same state as the switch.
        EXPECT_EQ(view->drafts().launchAtLogin, c.endsOn);
        EXPECT_EQ(overview().launchAtLoginNote()->isVisibleTo(view.get()), c.noteShown);
        if (c.noteShown) {
            EXPECT_EQ(overview().launchAtLoginNote()->text(),
                      QString::fromUtf8(SettingsStore::launchAtLoginFailureNote));
        }
    }
}

TEST_F(ConsoleTest, LaunchAtLoginRefusalRunsTheHandlerTwice) {
    open();
    fixture.login->refuseRegister = true;
    std::vector<bool> requested;
    // Connected after the view's own handler, so Qt calls it later for each emission.
    QObject::connect(overview().launchAtLoginSwitch(), &ToggleSwitch::toggled,
                     [&requested](bool on) { requested.push_back(on); });
    overview().launchAtLoginSwitch()->click();
    // The snap-back runs inside the first run, so this later listener hears it first.
    EXPECT_EQ(requested, (std::vector<bool>{false, true}));
    // Turning it off again after a success unregisters once and clears nothing that is not there.
    fixture.login->refuseRegister = false;
    // This pair turns the switch on, which registers, and then off, which unregisters. The earlier
    // refused register stays first in the record.
    overview().launchAtLoginSwitch()->click();
    overview().launchAtLoginSwitch()->click();
    EXPECT_EQ(fixture.login->calls, (std::vector<std::string>{"register", "register", "unregister"}));
    // A successful request hides the note the refusal had left showing.
    EXPECT_FALSE(overview().launchAtLoginNote()->isVisibleTo(view.get()));
}

// --- the quota tab -------------------------------------------------------------------------------

TEST_F(ConsoleTest, SummaryWithNoTokensReadsZero) {
    open(ManagerTab::quota);
    EXPECT_EQ(quota().actualTokensLine()->text(), QStringLiteral("5小时真实消耗：0 Token"));
    EXPECT_EQ(quota().breakdownLine()->text(), QStringLiteral("新输入 0 · 输出 0 · 缓存命中 0%"));
    EXPECT_EQ(quota().periodsLine()->text(), QStringLiteral("今日累计：0 · 近7天：0"));
    // With no usage the rate is zero, so the limit is never reached within the window.
    EXPECT_EQ(quota().timeToLimitLine()->text(), QStringLiteral("按当前速度 5 小时内不会用尽"));
    // No card at all is created when there are no conversations.
    EXPECT_EQ(quota().conversationsCard(), nullptr);
}

TEST_F(ConsoleTest, SummaryTellsTheTimeToTheLimitOfEachPublishedSnapshot) {
    open(ManagerTab::quota);
    // 9.4M of the Pro tier's 10M a minute ago: at this pace the rest goes within minutes.
    fixture.addConversation("大量", 9'400'000, 0, 0, 60);
    // The clock is moved on and the store refreshed, so a new snapshot is published.
    fixture.now = fixture.now + 1;
    fixture.refresh();
    ASSERT_TRUE(fixture.store->snapshot().secondsUntilLimit.has_value());
    EXPECT_EQ(quota().timeToLimitLine()->text(),
              QString::fromStdString(StatusFigures::timeToLimitText(fixture.store->snapshot().secondsUntilLimit)));
    EXPECT_TRUE(quota().timeToLimitLine()->text().startsWith(QStringLiteral("按当前速度约 ")));
    // Calibrating to 0 % remaining replaces the estimate with the exhausted text at once.
    fixture.store->settingsStore().syncRemainingPercentage(0);
    EXPECT_EQ(quota().timeToLimitLine()->text(), QStringLiteral("额度已用尽"));
}

TEST_F(ConsoleTest, SummaryLinesAndConversationRows) {
    // The arguments are the title, new input, cache-read tokens, output and age in seconds. 60
    // seconds falls inside the five-hour window and 8 hours falls outside it.
    fixture.addConversation("新近", 700, 100, 300, 60);        // in the window
    fixture.addConversation("早前", 5000, 0, 1000, 8 * 3600);  // outside it: its total is shown
    open(ManagerTab::quota);
    // 700 input plus 300 output gives 1.0K; the older conversation is not counted.
    EXPECT_EQ(quota().actualTokensLine()->text(), QStringLiteral("5小时真实消耗：1.0K Token"));
    // 100 / (700 + 100) = 12.5 %, halves away from zero.
    EXPECT_EQ(quota().breakdownLine()->text(), QStringLiteral("新输入 700 · 输出 300 · 缓存命中 13%"));
    SectionCard* card = quota().conversationsCard();
    ASSERT_NE(card, nullptr);
    QStringList titles;
    QStringList figures;
    for (TextLine* line : card->findChildren<TextLine*>()) {
        // The row texts are told apart by object name.
        if (line->objectName() == QStringLiteral("conversationTitle")) titles << line->text();
        if (line->objectName() == QStringLiteral("conversationTokens")) figures << line->text();
    }
    const auto& conversations = fixture.store->snapshot().recentConversations;
    ASSERT_EQ(titles.size(), static_cast<qsizetype>(conversations.size()));
    for (size_t i = 0; i < conversations.size(); ++i) {
        // Titles follow the snapshot's order.
        EXPECT_EQ(titles[static_cast<qsizetype>(i)], QString::fromStdString(conversations[i].title));
    }
    // The older conversation shows its own total, 5000 + 1000 = 6.0K, even though it lies outside
    // the window.
    EXPECT_TRUE(figures.contains(QStringLiteral("6.0K")));
    EXPECT_TRUE(figures.contains(QStringLiteral("1.0K")));
}

TEST_F(ConsoleTest, CacheSharePercent) {
    struct Case {
        int64_t input;
        int64_t cache;
        long long percent;
    };
    for (const Case c :
         {Case{0, 0, 0}, Case{0, 5, 100}, Case{7, 1, 13}, Case{3, 1, 25}, Case{199, 1, 1}, Case{399, 1, 0}}) {
        TokenTotals totals;
        totals.inputTokens = c.input;
        totals.cacheReadTokens = c.cache;
        EXPECT_EQ(ConsoleTexts::cacheSharePercent(totals), c.percent) << c.input << " " << c.cache;
    }
}

TEST_F(ConsoleTest, TierControlWritesThePresetThenTheBudget) {
    struct Case {
        QuotaPreset tier;
        double budget;  // after the choice
        int writes;
    };
    // A preset tier writes itself and then its budget, which is two writes. custom writes only
    // itself and keeps the budget left by the previous choice, here ultra5x's 50M. Tapping ultra5x
    // again after ultra20x brings its budget back.
    const Case cases[] = {
        {QuotaPreset::free, 1500000, 2},       {QuotaPreset::pro, 10000000, 2},     {QuotaPreset::ultra5x, 50000000, 2},
        {QuotaPreset::ultra20x, 200000000, 2}, {QuotaPreset::ultra5x, 50000000, 2}, {QuotaPreset::custom, 50000000, 1},
    };
    open(ManagerTab::quota);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tier));
        const int writes = fixture.defaults->writes;
        // Segment indices equal the QuotaPreset values.
        tap(quota().tierControl(), static_cast<int>(c.tier));
        EXPECT_EQ(settings().preset, c.tier);
        EXPECT_EQ(settings().customBudget5h, c.budget);
        EXPECT_EQ(fixture.defaults->writes, writes + c.writes);
        // The budget row shows only for custom.
        EXPECT_EQ(quota().budgetRow()->isVisibleTo(view.get()), c.tier == QuotaPreset::custom);
    }
    EXPECT_EQ(quota().budgetSlider()->millions(), 50);
    EXPECT_EQ(quota().budgetValue()->text(), QStringLiteral("50.0M"));
}

TEST_F(ConsoleTest, BudgetSliderFigures) {
    fixture.initialSettings.preset = QuotaPreset::custom;
    fixture.initialSettings.customBudget5h = 1500000;
    open(ManagerTab::quota);
    BudgetSlider* slider = quota().budgetSlider();
    // Between steps: shown where it lies, with its own compact figure.
    EXPECT_EQ(slider->millions(), 1.5);
    EXPECT_EQ(quota().budgetValue()->text(), QString::fromStdString(TokenFormatter::compact(1500000)));

    struct Case {
        int key;
        double stored;
    };
    // Steps are 1M and pages 10M, over a range of 1M to 250M. From the 1M minimum, Right gives 2M
    // and PageUp then gives 12M. Each key persists exactly once.
    for (const Case c : {Case{Qt::Key_End, 250000000}, Case{Qt::Key_Home, 1000000}, Case{Qt::Key_Right, 2000000},
                         Case{Qt::Key_PageUp, 12000000}}) {
        const int writes = fixture.defaults->writes;
        QTest::keyClick(slider, static_cast<Qt::Key>(c.key));
        EXPECT_EQ(settings().customBudget5h, c.stored) << c.key;
        EXPECT_EQ(fixture.defaults->writes, writes + 1);
        EXPECT_EQ(slider->millions(), c.stored / 1000000);
    }
}

TEST_F(ConsoleTest, SyncSendsTheSliderValueAndClearShowsOnlyWhileCalibrated) {
    open(ManagerTab::quota);
    // Nothing is calibrated yet, so clear is hidden.
    EXPECT_FALSE(quota().clearButton()->isVisibleTo(view.get()));
    quota().syncSlider()->setValue(0);
    EXPECT_EQ(quota().syncValue()->text(), QStringLiteral("0%"));
    quota().syncButton()->click();
    ASSERT_TRUE(settings().syncedRemainingPercent);
    EXPECT_EQ(*settings().syncedRemainingPercent, 0);
    // The calibration is stamped with the fixture's clock.
    EXPECT_EQ(settings().syncTimestamp, fixture.now);
    EXPECT_TRUE(quota().clearButton()->isVisibleTo(view.get()));
    // Syncing does not reset the slider.
    EXPECT_EQ(view->drafts().sync.percent, 0);
    quota().clearButton()->click();
    EXPECT_FALSE(settings().syncedRemainingPercent);
    EXPECT_FALSE(quota().clearButton()->isVisibleTo(view.get()));
}

TEST_F(ConsoleTest, SyncSliderShownBeforeTheFirstScanTakesTheScannedFigure) {
    struct Case {
        const char* name;
        std::optional<int> movedTo;  // by the user, before the scan ends
        bool quotaTabOpen;           // while the scan ends; opened afterwards otherwise
        double shown;
    };
    const Case cases[] = {
        {"untouched", std::nullopt, true, 63},
        {"untouched, another tab", std::nullopt, false, 63},
        {"moved by the user", 40, true, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture.restart();
        // The arguments are 3M input and 660K output, ten minutes ago: 3.66M of the Pro tier's 10M
        // is 36.6 % used, which leaves 63.4 %, shown as 63.
        fixture.addConversation("进行中", 3'000'000, 0, 660'000, 600);  // 36.6 % of the Pro budget
        // The store is built without a refresh, so no scan has ended.
        fixture.build();  // no scan has ended: the store shows its placeholder, everything left
        fixture.store->setSelectedManagerTab(ManagerTab::quota);
        view = std::make_unique<ManagerWindowView>(*fixture.store, [] {});
        view->show();
        // The placeholder reports everything left, so the draft reads 100 while the sync button
        // stays disabled.
        EXPECT_EQ(view->drafts().sync.percent, 100);
        EXPECT_FALSE(quota().syncButton()->isEnabled());
        quota().syncButton()->click();
        EXPECT_FALSE(settings().syncedRemainingPercent) << "the placeholder's figure is never applied";
        if (c.movedTo) quota().syncSlider()->setValue(*c.movedTo);
        // Switching away makes the scan end while the quota tab is not shown.
        if (!c.quotaTabOpen) fixture.store->setSelectedManagerTab(ManagerTab::overview);

        fixture.refresh();
        // A figure that arrives while another tab is shown still seeds the slider, ready for when
        // the quota tab returns. A figure the user set by hand is kept.
        fixture.store->setSelectedManagerTab(ManagerTab::quota);
        EXPECT_EQ(view->drafts().sync.percent, c.shown);
        EXPECT_EQ(quota().syncSlider()->value(), static_cast<int>(c.shown));
        EXPECT_EQ(quota().syncValue()->text(), QString::number(c.shown) + QStringLiteral("%"));
        ASSERT_TRUE(quota().syncButton()->isEnabled());

        // Later snapshots leave the slider where it is.
        fixture.addConversation("又一步", 1'000'000, 0, 0, 30);
        fixture.now = fixture.now + 1;
        fixture.refresh();
        // Ensures the new snapshot really moved below the shown figure, so an unchanged slider
        // proves it was not reseeded.
        ASSERT_LT(fixture.store->snapshot().remainingRatio, 0.6);
        EXPECT_EQ(view->drafts().sync.percent, c.shown);
        quota().syncButton()->click();
        ASSERT_TRUE(settings().syncedRemainingPercent);
        // Sync sends the slider's value, not the latest snapshot's.
        EXPECT_EQ(*settings().syncedRemainingPercent, c.shown);
    }
}

TEST_F(ConsoleTest, FormatControlWritesTheFormat) {
    open(ManagerTab::quota);
    EXPECT_EQ(quota().formatControl()->items(),
              (QStringList{QStringLiteral("剩余%"), QStringLiteral("5h Token"), QStringLiteral("百分比+Token")}));
    // Each format's segment index equals its enum value, and tapping it both stores the format and
    // selects that segment.
    for (QuotaBarFormat format : allCases<QuotaBarFormat>()) {
        tap(quota().formatControl(), static_cast<int>(format));
        EXPECT_EQ(settings().quotaBarFormat, format);
        EXPECT_EQ(quota().formatControl()->currentIndex(), static_cast<int>(format));
    }
}

}  // namespace
}  // namespace halvorn
