/*
 * Tests the activity chart. ActivityChartGeometry's static functions are checked for bar height,
 * maximum and spacing, and ActivityBarChart for its labels, bar layout and hover state. The
 * buckets() helper builds series with ids 0 upward and labels L0 upward, all with equal tokens
 * unless changed. ChartHoverTest sends enter and leave events straight to the bar widgets, so
 * hover handling is checked without a real pointer.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QSignalSpy>

#include "components/ActivityBar.h"
#include "components/ActivityBarChart.h"
#include "components/ActivityChartGeometry.h"

namespace halvorn {
namespace {

// Bucket i gets id i, label "L" followed by i, default instants and the given token count.
std::vector<TimeBucket> buckets(size_t count, int64_t tokens = 100) {
    std::vector<TimeBucket> result;
    for (size_t i = 0; i < count; ++i) {
        result.push_back({static_cast<int64_t>(i), "L" + std::to_string(i), Instant{}, Instant{}, tokens, 1});
    }
    return result;
}

TEST(ActivityChartGeometry, BarHeights) {
    struct Case {
        int64_t tokens;
        double expected;
    };
    // Against a maximum of 100 in a 42-high chart, 0 gives 3 and small counts are raised to 5.
    // From 20 up the height is the share of 42: 20 gives 8.4 and 50 gives 21.
    const Case cases[] = {{0, 3}, {5, 5}, {10, 5}, {11, 5}, {20, 42 * 0.2}, {50, 21}, {100, 42}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ActivityChartGeometry::barHeight(c.tokens, 100), c.expected) << c.tokens;
    }
    EXPECT_DOUBLE_EQ(ActivityChartGeometry::barHeight(0, 1), 3);
    // An empty series and an all-zero series both still yield a maximum of 1, never zero.
    EXPECT_DOUBLE_EQ(ActivityChartGeometry::maxTokens({}), 1);
    EXPECT_DOUBLE_EQ(ActivityChartGeometry::maxTokens(buckets(2, 0)), 1);
}

TEST(ActivityChartGeometry, SpacingByBucketCount) {
    // 18 buckets sit 4.5 apart, while 19 and 24 get a narrower 3.
    EXPECT_DOUBLE_EQ(ActivityChartGeometry::barSpacing(18), 4.5);
    EXPECT_DOUBLE_EQ(ActivityChartGeometry::barSpacing(19), 3);
    EXPECT_DOUBLE_EQ(ActivityChartGeometry::barSpacing(24), 3);
}

TEST(ActivityBarChart, AxisLabels) {
    ActivityBarChart chart;
    // An empty chart has no labels and is 42 high, the bars alone. Any bucket adds a label row and
    // takes it past 46.
    chart.setBuckets({});
    EXPECT_TRUE(chart.axisLabels().isEmpty());
    EXPECT_EQ(chart.height(), 42);
    chart.setBuckets(buckets(1));
    // One bucket labels both ends with its own label; five buckets give the first, middle and last
    // labels.
    EXPECT_EQ(chart.axisLabels(), (QStringList{"L0", "L0"}));
    EXPECT_GT(chart.height(), 46);
    chart.setBuckets(buckets(2));
    EXPECT_EQ(chart.axisLabels(), (QStringList{"L0", "L1"}));
    chart.setBuckets(buckets(5));
    EXPECT_EQ(chart.axisLabels(), (QStringList{"L0", "L2", "L4"}));
}

TEST(ActivityBarChart, BarsScaleToTheBusiestBucket) {
    ActivityBarChart chart;
    std::vector<TimeBucket> series = buckets(3);
    series[0].actualTokens = 0;
    series[1].actualTokens = 5;
    series[2].actualTokens = 100;
    chart.setBuckets(series);
    chart.resize(300, chart.height());
    chart.show();  // a hidden widget is told its size only when shown
    ASSERT_EQ(chart.bars().size(), 3u);
    EXPECT_DOUBLE_EQ(chart.bars()[0]->barHeight(), 3);
    EXPECT_DOUBLE_EQ(chart.bars()[1]->barHeight(), 5);
    EXPECT_DOUBLE_EQ(chart.bars()[2]->barHeight(), 42);
    // Equal slots, 4.5 apart, each the full 42 high.
    EXPECT_EQ(chart.bars()[0]->height(), 42);
    // The gap from one bar's right edge to the next bar's left is within a pixel of 4.5, and the
    // last slot ends at the 300-pixel edge.
    EXPECT_NEAR(chart.bars()[1]->x() - chart.bars()[0]->geometry().right() - 1, 4.5, 1);
    EXPECT_NEAR(chart.bars()[2]->geometry().right() + 1, 300, 1);
}

class ChartHoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        chart.setBuckets(buckets(3));
        chart.resize(300, chart.height());
    }
    void enter(size_t i) {
        // Any point inside the bar serves here; the event is sent straight to the bar widget.
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(chart.bars()[i], &event);
    }
    void leave(size_t i) {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(chart.bars()[i], &event);
    }
    // Maps the hovered bucket to its id, or nullopt when nothing is hovered.
    std::optional<int64_t> hovered() const {
        return chart.hoveredBucket() ? std::optional(chart.hoveredBucket()->id) : std::nullopt;
    }
    ActivityBarChart chart;
};

TEST_F(ChartHoverTest, EnteringHoversAndDimsTheOthers) {
    QSignalSpy changed(&chart, &ActivityBarChart::hoveredBucketChanged);
    enter(1);
    EXPECT_EQ(hovered(), 1);
    EXPECT_EQ(changed.size(), 1);
    // Hovering bar 1 dims the others to 0.45, and leaving restores full opacity.
    EXPECT_DOUBLE_EQ(chart.bars()[0]->opacity(), 0.45);
    EXPECT_DOUBLE_EQ(chart.bars()[1]->opacity(), 1);
    leave(1);
    EXPECT_EQ(hovered(), std::nullopt);
    EXPECT_DOUBLE_EQ(chart.bars()[0]->opacity(), 1);
}

TEST_F(ChartHoverTest, LeavingABarAlreadyHandedOverChangesNothing) {
    enter(0);
    enter(1);  // the next bar's enter arrives before the first one's leave
    // A late leave from bar 0 must not clear the hover that bar 1 now holds.
    leave(0);
    EXPECT_EQ(hovered(), 1);
    leave(1);
    EXPECT_EQ(hovered(), std::nullopt);
}

TEST_F(ChartHoverTest, TheHostCanClearTheHover) {
    enter(2);
    // Clearing the hover from outside also restores full opacity on the bars that were dimmed.
    chart.setHoveredBucket(std::nullopt);
    EXPECT_EQ(hovered(), std::nullopt);
    EXPECT_DOUBLE_EQ(chart.bars()[0]->opacity(), 1);
}

}  // namespace
}  // namespace halvorn
