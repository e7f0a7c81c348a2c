// The console without a mouse: Tab walks the sidebar's tabs and then the selected tab's controls,
// Space and Enter choose a tab or flip a switch, the arrows move a segmented control; a control
// Tab reaches inside the scrolled column is scrolled into view.

#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "components/GlidingSegmentedControl.h"
#include "console/ManagerWindowView.h"
#include "console/OverviewTab.h"
#include "console/SidebarTabButton.h"
#include "console/ToggleRow.h"
#include "console/ToggleSwitch.h"
#include "views/console/ConsoleFixture.h"

namespace halvorn {
namespace {

class ConsoleKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture.build();
        fixture.refresh();
        view = std::make_unique<ManagerWindowView>(*fixture.store, [] {});
        view->resize(ManagerWindowView::minimumWidth, ManagerWindowView::minimumHeight);
        view->show();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }

    static QWidget* focused() { return QApplication::focusWidget(); }
    void press(Qt::Key key) { QTest::keyClick(focused() ? focused() : view.get(), key); }
    // Presses Tab until `matches` holds for the focused control, at most once round the window.
    template <typename Matches>
    QWidget* tabTo(Matches matches) {
        for (int i = 0; i < 200; ++i) {
            press(Qt::Key_Tab);
            if (focused() && matches(focused())) return focused();
        }
        return nullptr;
    }
    ManagerTab selected() const { return fixture.store->selectedManagerTab(); }

    testing::ConsoleFixture fixture;
    std::unique_ptr<ManagerWindowView> view;
};

TEST_F(ConsoleKeyboardTest, TabWalksTheSidebarTabsInOrderAndSpaceOrEnterChoosesOne) {
    EXPECT_EQ(focused(), view->tabButton(ManagerTab::overview)) << "the window opens with the first control focused";
    for (ManagerTab tab : {ManagerTab::appearance, ManagerTab::appsAndResources, ManagerTab::quota}) {
        press(Qt::Key_Tab);
        EXPECT_EQ(focused(), view->tabButton(tab)) << static_cast<int>(tab);
    }
    // The focus is on the quota tab's button.
    press(Qt::Key_Space);
    EXPECT_EQ(selected(), ManagerTab::quota);
    EXPECT_TRUE(view->tabButton(ManagerTab::quota)->isSelected());
    press(Qt::Key_Backtab);
    press(Qt::Key_Return);
    EXPECT_EQ(selected(), ManagerTab::appsAndResources);
    EXPECT_EQ(focused(), view->tabButton(ManagerTab::appsAndResources)) << "choosing a tab keeps the focus";
}

// The ring shows where the keyboard is: not on the control the window focused when it opened,
// but once the user moves with Tab.
TEST_F(ConsoleKeyboardTest, FocusRingShowsOnceTheKeyboardMovesTheFocus) {
    SidebarTabButton* button = view->tabButton(ManagerTab::appearance);
    const auto accentPixels = [button] {
        const QImage picture = button->grab().toImage();
        const QColor accent = button->palette().color(QPalette::Highlight);
        int count = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                count += std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) +
                             std::abs(c.blue() - accent.blue()) <
                         40;
            }
        }
        return count;
    };
    const int unfocused = accentPixels();
    button->setFocus(Qt::ActiveWindowFocusReason);
    EXPECT_EQ(accentPixels(), unfocused) << "no ring before the keyboard is used";
    view->tabButton(ManagerTab::overview)->setFocus(Qt::ActiveWindowFocusReason);
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), button);
    EXPECT_GT(accentPixels(), unfocused + 2 * button->width()) << "a ring in the accent colour";
    press(Qt::Key_Tab);
    EXPECT_EQ(accentPixels(), unfocused) << "gone with the focus";
}

TEST_F(ConsoleKeyboardTest, TabReachesEverySwitchOfTheOverviewInOrderAndSpaceFlipsIt) {
    const auto* overview = qobject_cast<OverviewTab*>(view->tabContent());
    ASSERT_NE(overview, nullptr);
    const auto rows = overview->toggleRows();
    ASSERT_FALSE(rows.empty());
    auto* scroll = view->scrollArea();
    for (ToggleRow* row : rows) {
        SCOPED_TRACE(row->title().toStdString());
        QWidget* reached = tabTo([](QWidget* w) { return qobject_cast<ToggleSwitch*>(w) != nullptr; });
        // The launch-at-login switch stands between the rows' switches.
        if (reached == overview->launchAtLoginSwitch()) {
            reached = tabTo([](QWidget* w) { return qobject_cast<ToggleSwitch*>(w) != nullptr; });
        }
        ASSERT_EQ(reached, row->toggle());
        // Shown in the scrolled column.
        const QRect inView(reached->mapTo(scroll->viewport(), QPoint()), reached->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(inView))
            << "at " << inView.y() << " in a viewport " << scroll->viewport()->height() << " high";
        const bool before = row->isOn();
        press(Qt::Key_Space);
        EXPECT_EQ(row->isOn(), !before);
        press(Qt::Key_Return);
        EXPECT_EQ(row->isOn(), before);
    }
}

TEST_F(ConsoleKeyboardTest, ArrowsMoveASegmentedControlOfATab) {
    fixture.store->setSelectedManagerTab(ManagerTab::quota);
    QCoreApplication::processEvents();  // the new tab's controls are shown from the event loop
    auto* format = view->findChild<GlidingSegmentedControl*>(QStringLiteral("formatControl"));
    ASSERT_NE(format, nullptr);
    ASSERT_EQ(tabTo([format](QWidget* w) { return w == format; }), format);
    const QuotaBarFormat before = fixture.store->settings().quotaBarFormat;
    const int start = format->currentIndex();
    press(start + 1 < format->items().size() ? Qt::Key_Right : Qt::Key_Left);
    EXPECT_NE(fixture.store->settings().quotaBarFormat, before);
    EXPECT_NE(format->currentIndex(), start);
}

}  // namespace
}  // namespace halvorn
