#include <gtest/gtest.h>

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
        QTest::qWait(GlidingSegmentedControl::glideMilliseconds + 60);
    }

    QPoint centreOf(int index) const { return control.segmentRect(index).center().toPoint(); }

    GlidingSegmentedControl control;
};

TEST_F(SegmentedControlTest, OneHighlightOnTheSelectedSegment) {
    EXPECT_EQ(control.currentIndex(), 1);
    EXPECT_DOUBLE_EQ(control.highlightPosition(), 1);
    EXPECT_EQ(control.highlightRect(), control.segmentRect(1));
    // Three segments 2 apart inside a 2.5 inset share the width.
    EXPECT_DOUBLE_EQ(control.segmentRect(0).width(), (150 - 5 - 4) / 3.0);
    EXPECT_DOUBLE_EQ(control.segmentRect(0).left(), 2.5);
}

TEST_F(SegmentedControlTest, TapSelectsAndTheHighlightGlides) {
    QSignalSpy activated(&control, &GlidingSegmentedControl::activated);
    QTest::mouseClick(&control, Qt::LeftButton, {}, centreOf(2));
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.front().front().toInt(), 2);
    EXPECT_EQ(control.currentIndex(), 2);
    QTest::qWait(60);
    EXPECT_GT(control.highlightPosition(), 1);
    EXPECT_LT(control.highlightPosition(), 2);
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
    control.setCurrentIndex(7);  // no such segment
    EXPECT_EQ(control.currentIndex(), 0);
}

TEST(GlidingSegmentedControl, EmptyItemsShowOnlyTheBackground) {
    GlidingSegmentedControl control;
    control.setItems({});
    EXPECT_EQ(control.currentIndex(), -1);
    EXPECT_TRUE(control.highlightRect().isNull());
    control.resize(100, 26);
    EXPECT_FALSE(control.grab().isNull());
}

}  // namespace
}  // namespace halvorn
