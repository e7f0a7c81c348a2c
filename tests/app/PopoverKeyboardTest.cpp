// The popover without a mouse: Tab visits its controls in reading order, Space and Enter act on
// buttons, the arrow keys move the chart's period, Esc closes it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QSlider>
#include <QTest>

#include "PopoverWindow.h"
#include "components/GlidingSegmentedControl.h"
#include "popover/RunningAppTile.h"
#include "popover/StatusPopoverView.h"
#include "views/popover/PopoverFixture.h"

namespace halvorn {
namespace {

// Opens a popover over a fixture store with two running applications, pids 10 and 11, so two app
// tiles exist, and records console requests in events.
class PopoverKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int32_t pid : {10, 11}) {
            fixture.applications.push_back(
                testing::PopoverFixture::application(pid, "App " + std::to_string(pid), Qt::gray));
        }
        fixture.build();
        fixture.refresh();
        // The window is made after build and refresh, so the tiles are already there when it is
        // shown.
        window = std::make_unique<PopoverWindow>(*fixture.store);
        QObject::connect(window->content(), &StatusPopoverView::openManagerRequested,
                         [this] { events.push_back("console"); });
        window->showBelow(QPoint(400, 30));
        // Waiting for exposure lets focus and key events reach the window before any test presses
        // a key.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    static QWidget* focused() { return QApplication::focusWidget(); }
    // A key as the user types it: to the control with the focus, else to the window.
    void press(Qt::Key key) { QTest::keyClick(focused() ? focused() : window.get(), key); }
    // Looks controls up by object name; the names below must match the ones the popover sets.
    QWidget* named(const char* name) const { return window->findChild<QWidget*>(QString::fromLatin1(name)); }
    // TabFocusReason makes the focus look as if Tab had put it there.
    void focus(const char* name) const { named(name)->setFocus(Qt::TabFocusReason); }

    testing::PopoverFixture fixture;
    std::unique_ptr<PopoverWindow> window;
    std::vector<std::string> events;
};

// From no focus, the first Tab reaches the console button. The six stops are the four named
// controls and then each tile.
TEST_F(PopoverKeyboardTest, TabVisitsEveryControlInReadingOrder) {
    const auto tiles = window->findChildren<RunningAppTile*>();
    ASSERT_EQ(tiles.size(), 2);
    const std::vector<QWidget*> order = {named("consoleButton"),
                                         named("powerButton"),
                                         named("calibrateButton"),
                                         named("scopeControl"),
                                         tiles[0],
                                         tiles[1]};
    for (QWidget* expected : order) {
        press(Qt::Key_Tab);
        EXPECT_EQ(focused(), expected) << "expected " << expected->objectName().toStdString() << ", got "
                                       << (focused() ? focused()->metaObject()->className() : "nothing");
    }
    // After the last tile, Tab wraps to the first control, and Backtab from there wraps back to
    // the last tile.
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), order.front()) << "the walk goes round";
    press(Qt::Key_Backtab);
    EXPECT_EQ(focused(), order.back());
}

TEST_F(PopoverKeyboardTest, SpaceOpensTheSyncEditorWhoseControlsJoinTheWalk) {
    focus("calibrateButton");
    press(Qt::Key_Space);
    // The editor opens but the focus stays on the button; its slider and apply button then sit
    // between that button and the period control in the Tab order.
    ASSERT_TRUE(window->content()->showSyncEditor());
    EXPECT_EQ(focused(), named("calibrateButton")) << "the focus stays where it was";
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), named("syncSlider"));
    auto* slider = static_cast<QSlider*>(focused());
    const int before = slider->value();
    // Moves towards the side where the value can still change, so a slider at 0 is moved right.
    press(before > 0 ? Qt::Key_Left : Qt::Key_Right);
    EXPECT_NE(slider->value(), before);
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), named("applyButton"));
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), named("scopeControl"));
    // Enter on the button closes the editor again.
    focus("calibrateButton");
    // Return on the same button toggles it, closing the editor that Space opened.
    press(Qt::Key_Return);
    EXPECT_FALSE(window->content()->showSyncEditor());
}

TEST_F(PopoverKeyboardTest, ArrowsMoveThePeriodAndStopAtTheEnds) {
    focus("scopeControl");
    // Starting from the first period, each key and the period it should lead to: Right and Left
    // step, Home and End jump to the ends, Up steps back like Left, and a step past an end leaves
    // the period as it is.
    const struct {
        Qt::Key key;
        ChartScope expected;
    } steps[] = {
        {Qt::Key_Right, ChartScope::today},     {Qt::Key_Right, ChartScope::sevenDays},
        {Qt::Key_Right, ChartScope::sevenDays}, {Qt::Key_Left, ChartScope::today},
        {Qt::Key_Home, ChartScope::fiveHours},  {Qt::Key_Left, ChartScope::fiveHours},
        {Qt::Key_End, ChartScope::sevenDays},   {Qt::Key_Up, ChartScope::today},
    };
    for (const auto& step : steps) {
        press(step.key);
        EXPECT_EQ(fixture.store->selectedScope(), step.expected) << step.key;
        // The control's index must equal the enum value, so the segment order and the ChartScope
        // order have to agree.
        EXPECT_EQ(static_cast<GlidingSegmentedControl*>(named("scopeControl"))->currentIndex(),
                  static_cast<int>(step.expected));
    }
    EXPECT_TRUE(window->isVisible()) << "no key here closes the popover";
}

TEST_F(PopoverKeyboardTest, EnterOnTheConsoleButtonOpensTheConsoleAndClosesThePopover) {
    focus("consoleButton");
    // Key_Enter is the keypad key, while Return is used above, so both Enter keys act on buttons.
    press(Qt::Key_Enter);
    EXPECT_EQ(events, (std::vector<std::string>{"console"}));
    EXPECT_FALSE(window->isVisible());
}

TEST_F(PopoverKeyboardTest, EscapeClosesIt) {
    // An empty name means no control has the focus, so the key goes to the window itself. The
    // popover is shown again at the start of each case because the previous Escape closed it.
    for (const char* where : {"", "scopeControl", "calibrateButton"}) {
        SCOPED_TRACE(where);
        window->showBelow(QPoint(400, 30));
        ASSERT_TRUE(window->isVisible());
        if (*where != '\0') focus(where);
        press(Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible());
    }
}

}  // namespace
}  // namespace halvorn
