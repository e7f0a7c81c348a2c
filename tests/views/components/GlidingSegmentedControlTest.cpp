/*
 * Tests the segmented control's selection and glide on three segments in a 150-pixel-wide control.
 * The fixture selects the middle segment and waits past the glide, so each test starts with the
 * highlight settled. Tests move the selection by clicking or by setCurrentIndex, then compare
 * highlightPosition and highlightRect against segmentRect. A QSignalSpy on activated tells a
 * user's tap, which emits it, from a change made in code, which does not. Further tests cover no
 * selection, an empty item list, and a press that must not reach the parent widget.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "components/GlidingSegmentedControl.h"

namespace halvorn {
namespace {

class SegmentedControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        control.setItems({QStringLiteral("5小时"), QStringLiteral("今日"), QStringLiteral("7天")});
        control.setFixedWidth(150);
        control.show();
        control.setCurrentIndex(1);
        // qWait runs the event loop, so the glide's animation advances; the extra 60 ms is margin
        // for it to finish before any assertion.
        QTest::qWait(GlidingSegmentedControl::glideMilliseconds + 60);
    }

    // The centre is in the control's own coordinates, rounded to the integer point that the QTest
    // mouse functions take.
    QPoint centreOf(int index) const { return control.segmentRect(index).center().toPoint(); }

    GlidingSegmentedControl control;
};

TEST_F(SegmentedControlTest, OneHighlightOnTheSelectedSegment) {
    EXPECT_EQ(control.currentIndex(), 1);
    EXPECT_DOUBLE_EQ(control.highlightPosition(), 1);
    EXPECT_EQ(control.highlightRect(), control.segmentRect(1));
    // Three segments 2 apart inside a 2.5 inset share the width.
    EXPECT_DOUBLE_EQ(control.segmentRect(0).width(), (150 - 5 - 4) / 3.0);
    // With (150 - 5 - 4) / 3 = 47, segment 0 spans 2.5 to 49.5 and segment 1 starts 2 further on,
    // at 51.5.
    EXPECT_DOUBLE_EQ(control.segmentRect(0).left(), 2.5);
}

TEST_F(SegmentedControlTest, TapSelectsAndTheHighlightGlides) {
    QSignalSpy activated(&control, &GlidingSegmentedControl::activated);
    QTest::mouseClick(&control, Qt::LeftButton, {}, centreOf(2));
    ASSERT_EQ(activated.size(), 1);
    // The first front() is the first emission and the second is its first argument, the chosen
    // index.
    EXPECT_EQ(activated.front().front().toInt(), 2);
    EXPECT_EQ(control.currentIndex(), 2);
    // This relies on the glide lasting longer than 60 ms, so the highlight is caught between
    // segments 1 and 2.
    QTest::qWait(60);
    EXPECT_GT(control.highlightPosition(), 1);
    EXPECT_LT(control.highlightPosition(), 2);
    // After another full glide duration, the glide that started at the click has surely ended.
    QTest::qWait(GlidingSegmentedControl::glideMilliseconds);
    EXPECT_EQ(control.highlightRect(), control.segmentRect(2));

    // Tapping the chosen segment reports it again.
    QTest::mouseClick(&control, Qt::LeftButton, {}, centreOf(2));
    EXPECT_EQ(activated.size(), 2);
    EXPECT_EQ(control.currentIndex(), 2);
}

TEST_F(SegmentedControlTest, ExternalChangeMovesTheHighlightWithoutReporting) {
    QSignalSpy activated(&control, &GlidingSegmentedControl::activated);
    control.setCurrentIndex(0);
    QTest::qWait(GlidingSegmentedControl::glideMilliseconds + 60);
    EXPECT_EQ(control.highlightRect(), control.segmentRect(0));
    EXPECT_EQ(activated.size(), 0);
    // An index past the last segment is ignored and the selection stays at 0.
    control.setCurrentIndex(7);  // no such segment
    EXPECT_EQ(control.currentIndex(), 0);
}

TEST_F(SegmentedControlTest, NoSelectionTakesTheHighlightAway) {
    control.setCurrentIndex(GlidingSegmentedControl::noSelection);
    EXPECT_EQ(control.currentIndex(), GlidingSegmentedControl::noSelection);
    EXPECT_TRUE(control.highlightRect().isNull());
    // Back from none the capsule is simply there: there is nothing to glide from.
    control.setCurrentIndex(2);
    // There is no wait here, so the highlight must already be on segment 2 the moment the index is
    // set.
    EXPECT_EQ(control.highlightRect(), control.segmentRect(2));

    GlidingSegmentedControl fresh;
    fresh.setItems({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(fresh.currentIndex(), GlidingSegmentedControl::noSelection) << "nothing chosen until told";
}

// The console window moves when its background is dragged; a press on a segment is the
// control's own and never reaches the background.
TEST_F(SegmentedControlTest, PressStaysWithTheControl) {
    // A local parent widget that counts the presses delivered to it.
    class Background : public QWidget {
    public:
        int presses = 0;

    protected:
        void mousePressEvent(QMouseEvent* event) override {
            ++presses;
            QWidget::mousePressEvent(event);
        }
    };
    Background background;
    // The parent owns the control and deletes it with itself.
    GlidingSegmentedControl* inside = new GlidingSegmentedControl(&background);
    inside->setItems({QStringLiteral("紧凑"), QStringLiteral("标准"), QStringLiteral("宽松")});
    inside->setGeometry(10, 10, 210, 26);
    background.resize(300, 100);
    background.show();
    QSignalSpy activated(inside, &GlidingSegmentedControl::activated);

    // Press and release are sent separately so that the parent's count can be checked while the
    // button is still down.
    QTest::mousePress(inside, Qt::LeftButton, {}, inside->segmentRect(0).center().toPoint());
    EXPECT_EQ(background.presses, 0);
    QTest::mouseRelease(inside, Qt::LeftButton, {}, inside->segmentRect(0).center().toPoint());
    EXPECT_EQ(activated.size(), 1) << "the tap still chooses";
    // (280, 80) lies outside the control's geometry of 10 to 220 by 10 to 36, so this press goes
    // to the background.
    QTest::mouseClick(&background, Qt::LeftButton, {}, QPoint(280, 80));
    EXPECT_EQ(background.presses, 1) << "the background itself still gets its presses";
}

TEST(GlidingSegmentedControl, EmptyItemsShowOnlyTheBackground) {
    GlidingSegmentedControl control;
    control.setItems({});
    // With no items the current index is -1.
    EXPECT_EQ(control.currentIndex(), -1);
    EXPECT_TRUE(control.highlightRect().isNull());
    control.resize(100, 26);
    // grab() paints the control even though it was never shown, and must yield a non-null pixmap
    // with nothing to highlight.
    EXPECT_FALSE(control.grab().isNull());
}

}  // namespace
}  // namespace halvorn
