// What a screen reader learns of our controls through Qt's accessibility: each control's role,
// name and state, read back as Orca reads them (through the accessible interfaces).

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QAccessible>
#include <QSlider>

#include "capsule/CapsuleAppButton.h"
#include "capsule/CapsuleSymbolButton.h"
#include "capsule/CapsuleView.h"
#include "components/ActivityBarChart.h"
#include "components/GlidingSegmentedControl.h"
#include "components/ResourceBarRow.h"
#include "components/SpecularRingGauge.h"
#include "components/TextLine.h"
#include "console/AppChip.h"
#include "console/AppearanceTab.h"
#include "console/ManagerWindowView.h"
#include "console/OverviewTab.h"
#include "console/SidebarTabButton.h"
#include "console/SymbolCell.h"
#include "console/ToggleRow.h"
#include "console/ToggleSwitch.h"
#include "popover/RunningAppTile.h"
#include "popover/StatusPopoverView.h"
#include "views/console/ConsoleFixture.h"
#include "views/popover/PopoverFixture.h"

namespace halvorn {
namespace {

// One row of expectations. The optional fields are checked only when set: `checked` for check
// boxes and radio buttons, `selected` for tabs, and `value` with `percent` for figures.
struct Expected {
    const char* what;
    QWidget* widget;
    QAccessible::Role role;
    QString name;
    std::optional<bool> checked = std::nullopt;    // for check boxes and radio buttons
    std::optional<bool> selected = std::nullopt;   // for page tabs
    std::optional<QString> value = std::nullopt;   // for figures: the text shown
    std::optional<double> percent = std::nullopt;  // and the figure, 0...100
};

// A failed ASSERT here returns from `check` alone, so a table loop goes on to its next row.
void check(const Expected& e) {
    SCOPED_TRACE(e.what);
    ASSERT_NE(e.widget, nullptr);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(e.widget);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), e.role);
    EXPECT_EQ(a->text(QAccessible::Name), e.name);
    const QAccessible::State state = a->state();
    if (e.checked) {
        EXPECT_TRUE(state.checkable);
        EXPECT_EQ(bool(state.checked), *e.checked);
    }
    if (e.selected) {
        EXPECT_TRUE(state.selectable);
        EXPECT_EQ(bool(state.selected), *e.selected);
    }
    if (e.value) {
        EXPECT_EQ(a->text(QAccessible::Value), *e.value);
        QAccessibleValueInterface* value = a->valueInterface();
        ASSERT_NE(value, nullptr);
        // `percent` is compared only when `value` is set too.
        if (e.percent) {
            EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), *e.percent);
        }
        // Every figure must report a maximum of 100.
        EXPECT_EQ(value->maximumValue().toDouble(), 100.0);
    }
}

// The segmented control is a page tab list whose children are its segments, the chosen one
// selected; pressing a segment chooses it as a tap does.
void checkSegments(GlidingSegmentedControl* control, const QString& name) {
    SCOPED_TRACE(name.toStdString());
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::PageTabList);
    EXPECT_EQ(list->text(QAccessible::Name), name);
    // Asserted so that items()[i] below stays in range.
    ASSERT_EQ(list->childCount(), control->items().size());
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* segment = list->child(i);
        ASSERT_NE(segment, nullptr);
        EXPECT_EQ(segment->role(), QAccessible::PageTab);
        EXPECT_EQ(segment->text(QAccessible::Name), control->items()[i]);
        EXPECT_EQ(bool(segment->state().selected), i == control->currentIndex()) << i;
        // Parent and index are checked both ways, so a reader can move up from a segment and back
        // down to it.
        EXPECT_EQ(segment->parent(), list);
        EXPECT_EQ(list->indexOfChild(segment), i);
    }
    // Picks a segment other than the current one, 1 when the current is 0 and 0 otherwise; the
    // control needs at least two segments.
    const int other = control->currentIndex() == 0 ? 1 : 0;
    int reported = -1;
    // The lambda holds `reported` by reference, so it is disconnected right after the press.
    const auto connection =
        QObject::connect(control, &GlidingSegmentedControl::activated, [&reported](int index) { reported = index; });
    // Presses the segment as a screen reader would, through the action interface.
    list->child(other)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QObject::disconnect(connection);
    EXPECT_EQ(reported, other);
    // The segment is queried again after the press, so its state must follow the new choice.
    EXPECT_TRUE(list->child(other)->state().selected);
}

// Every control a user can reach has a name to be read by, and Tab reaches it.
void checkEveryControlIsNamedAndReachable(QWidget* root, const char* where) {
    SCOPED_TRACE(where);
    // findChildren searches all descendants, not just direct children.
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // Only buttons, sliders and segmented controls count as controls; other widgets are
        // skipped.
        const bool control =
            qobject_cast<QAbstractButton*>(w) || qobject_cast<QSlider*>(w) || qobject_cast<GlidingSegmentedControl*>(w);
        // Widgets hidden relative to root are skipped.
        if (!control || !w->isVisibleTo(root)) continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty())
            << w->metaObject()->className() << " " << w->objectName().toStdString();
        // TabFocus is a bit of the policy: TabFocus, StrongFocus and WheelFocus pass, while
        // ClickFocus and NoFocus fail.
        EXPECT_TRUE(w->focusPolicy() & Qt::TabFocus)
            << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
}

// Checks each popover control's role, name and figure, then the scope control's segments and the
// named-and-reachable sweep.
TEST(AccessibilityTest, PopoverControls) {
    testing::PopoverFixture fixture;
    fixture.applications.push_back(testing::PopoverFixture::application(10, "Files", Qt::gray));
    fixture.addConversation({1000}, 60);
    fixture.build();
    fixture.refresh();
    StatusPopoverView view(*fixture.store, [] {});
    view.show();
    // The ring's row expects its value interface to report percentText without its last character,
    // so "73%" must read 73.
    auto* gauge = view.findChild<SpecularRingGauge*>();
    // The memory row's text shows 38% while its value is 37.5, so the text rounds and the value
    // interface does not.
    const Expected table[] = {
        {"console button", view.findChild<QWidget*>(QStringLiteral("consoleButton")), QAccessible::Button,
         QStringLiteral("控制台")},
        {"power button", view.findChild<QWidget*>(QStringLiteral("powerButton")), QAccessible::Button,
         QStringLiteral("停用状态栏并恢复系统原状")},
        {"calibrate button", view.findChild<QWidget*>(QStringLiteral("calibrateButton")), QAccessible::Button,
         QStringLiteral("校准%")},
        {"sync slider", view.findChild<QWidget*>(QStringLiteral("syncSlider")), QAccessible::Slider,
         QStringLiteral("同步当前剩余")},
        {"ring",
         gauge,
         QAccessible::ProgressBar,
         QStringLiteral("剩余"),
         {},
         {},
         gauge->percentText(),
         gauge->percentText().chopped(1).toDouble()},
        {"cpu bar",
         view.findChild<QWidget*>(QStringLiteral("cpuRow")),
         QAccessible::ProgressBar,
         QStringLiteral("CPU"),
         {},
         {},
         view.findChild<ResourceBarRow*>(QStringLiteral("cpuRow"))->valueText(),
         42},
        {"memory bar",
         view.findChild<QWidget*>(QStringLiteral("memoryRow")),
         QAccessible::ProgressBar,
         QStringLiteral("内存"),
         {},
         {},
         QStringLiteral("6.0G (38%)"),
         37.5},
        {"chart", view.findChild<ActivityBarChart*>(), QAccessible::Chart,
         view.findChild<TextLine*>(QStringLiteral("scopeStatus"))->text()},
        {"app tile", view.findChild<RunningAppTile*>(), QAccessible::Button, QStringLiteral("Files")},
    };
    // Each row is checked on its own, so one failing row does not hide the others.
    for (const Expected& e : table) check(e);
    checkSegments(view.findChild<GlidingSegmentedControl*>(QStringLiteral("scopeControl")), QStringLiteral("统计范围"));
    checkEveryControlIsNamedAndReachable(&view, "popover");
}

class ConsoleAccessibilityTest : public ::testing::Test {
protected:
    // Changes the tab through the store and returns the same view, whose content follows the
    // store's choice.
    ManagerWindowView& open(ManagerTab tab) {
        fixture.store->setSelectedManagerTab(tab);
        return *view;
    }
    void SetUp() override {
        // Assignment replaces any applications the fixture starts with.
        fixture.applications = {testing::PopoverFixture::application(10, "Files", Qt::gray)};
        fixture.build();
        fixture.refresh();
        view = std::make_unique<ManagerWindowView>(*fixture.store, [] {});
        view->resize(760, 520);
        view->show();
    }

    testing::ConsoleFixture fixture;
    std::unique_ptr<ManagerWindowView> view;
};

TEST_F(ConsoleAccessibilityTest, SidebarTabsAndOverviewSwitches) {
    open(ManagerTab::overview);
    const auto* overview = qobject_cast<OverviewTab*>(view->tabContent());
    ToggleRow* mainIcon = nullptr;
    // The switch is found by its title; if two rows matched, the last would win.
    for (ToggleRow* row : overview->toggleRows()) {
        if (row->title() == QStringLiteral("主图标")) mainIcon = row;
    }
    ASSERT_NE(mainIcon, nullptr);
    // The expected state is read from settings, so the test does not depend on the default.
    const bool mainIconOn = fixture.store->settings().showMainIcon;
    // Tab rows set `selected`, the sixth field, and switch rows set `checked`, the fifth.
    const Expected table[] = {
        {"overview tab",
         view->tabButton(ManagerTab::overview),
         QAccessible::PageTab,
         QStringLiteral("总控与预览"),
         {},
         true},
        {"quota tab",
         view->tabButton(ManagerTab::quota),
         QAccessible::PageTab,
         view->tabButton(ManagerTab::quota)->text(),
         {},
         false},
        {"main icon switch", mainIcon->toggle(), QAccessible::CheckBox, QStringLiteral("主图标"), mainIconOn},
        {"launch at login switch", overview->launchAtLoginSwitch(), QAccessible::CheckBox,
         QStringLiteral("登录时自动启动"), false},
    };
    for (const Expected& e : table) check(e);
    // The state follows the control.
    mainIcon->toggle()->click();
    // Clicking flips the switch, and the accessible state must flip with it.
    check({"main icon switch, flipped", mainIcon->toggle(), QAccessible::CheckBox, QStringLiteral("主图标"),
           !mainIconOn});
    // Selecting through the store rather than by clicking; both tab buttons' selected states must
    // follow.
    fixture.store->setSelectedManagerTab(ManagerTab::quota);
    check({"quota tab, chosen",
           view->tabButton(ManagerTab::quota),
           QAccessible::PageTab,
           view->tabButton(ManagerTab::quota)->text(),
           {},
           true});
    check({"overview tab, left",
           view->tabButton(ManagerTab::overview),
           QAccessible::PageTab,
           QStringLiteral("总控与预览"),
           {},
           false});
}

TEST_F(ConsoleAccessibilityTest, EveryTabNamesItsControls) {
    // Runs the sweep on each of the four tabs in turn, on the same view.
    for (ManagerTab tab :
         {ManagerTab::overview, ManagerTab::appearance, ManagerTab::appsAndResources, ManagerTab::quota}) {
        open(tab);
        // The tab button's text labels the trace, so a failure names the tab.
        checkEveryControlIsNamedAndReachable(view.get(), view->tabButton(tab)->text().toUtf8().constData());
    }
}

TEST_F(ConsoleAccessibilityTest, SymbolGridSegmentedControlsSlidersAndChips) {
    open(ManagerTab::appearance);
    const auto* appearance = qobject_cast<AppearanceTab*>(view->tabContent());
    const auto& cells = appearance->symbolCells();
    // Asserted because the first two cells are used below.
    ASSERT_GE(cells.size(), 2u);
    const std::string chosen = fixture.store->settings().selectedSFSymbol;
    // Each cell is a radio button named after its symbol, checked only when it is the chosen
    // symbol.
    for (SymbolCell* cell : {cells[0], cells[1]}) {
        check({"symbol cell", cell, QAccessible::RadioButton, QString::fromStdString(cell->symbol()),
               cell->symbol() == chosen});
    }
    checkSegments(view->findChild<GlidingSegmentedControl*>(QStringLiteral("densityControl")),
                  QStringLiteral("排版密度"));
    check({"icon size slider", view->findChild<QWidget*>(QStringLiteral("iconSizeSlider")), QAccessible::Slider,
           QStringLiteral("图标大小")});

    // After the switch, findChild searches the whole view for the new tab's controls.
    open(ManagerTab::appsAndResources);
    checkSegments(view->findChild<GlidingSegmentedControl*>(QStringLiteral("intervalControl")),
                  QStringLiteral("采样刷新间隔"));
    check({"app chip", view->findChild<AppChip*>(), QAccessible::Button, QStringLiteral("Files")});

    open(ManagerTab::quota);
    check({"budget slider", view->findChild<QWidget*>(QStringLiteral("budgetSlider")), QAccessible::Slider,
           QStringLiteral("自定义 5h Token 上限")});
    checkSegments(view->findChild<GlidingSegmentedControl*>(QStringLiteral("tierControl")),
                  QStringLiteral("订阅档位与 5 小时参考池上限"));
}

// The capsule takes no focus, but its buttons are named.
TEST(AccessibilityTest, CapsuleButtonsAreNamedAndTakeNoFocus) {
    testing::PopoverFixture fixture;
    fixture.applications.push_back(testing::PopoverFixture::application(10, "Files", Qt::gray));
    fixture.build();
    fixture.refresh();
    // The floating HUD setting is turned on before the capsule view is made.
    fixture.store->settingsStore().updateSettings([](QuotaSettings& s) { s.showFloatingHUD = true; });
    CapsuleView view(*fixture.store);
    view.show();
    // Every button of the capsule must take no focus, have the Button role and have a name.
    const auto buttons = view.findChildren<QAbstractButton*>();
    ASSERT_FALSE(buttons.isEmpty());
    for (QAbstractButton* button : buttons) {
        SCOPED_TRACE(button->metaObject()->className());
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
        EXPECT_EQ(a->role(), QAccessible::Button);
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty());
    }
    const auto* app = view.findChild<CapsuleAppButton*>();
    ASSERT_NE(app, nullptr);
    // queryAccessibleInterface takes a non-const object, while `app` was stored as a pointer to
    // const.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(const_cast<CapsuleAppButton*>(app))->text(QAccessible::Name),
              QStringLiteral("Files"));
}

}  // namespace
}  // namespace halvorn
