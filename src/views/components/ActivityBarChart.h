#pragma once

#include <optional>
#include <vector>

#include <QStringList>
#include <QWidget>

#include "components/StatusTheme.h"
#include "model/TimeBucket.h"

namespace halvorn {

class ActivityBar;

// The popover's token-activity chart: one capsule per bucket, scaled to the busiest, with three
// axis labels underneath. Hovering a bar makes it the hovered bucket, which the host reads (and
// may clear) through hoveredBucket / setHoveredBucket.
class ActivityBarChart : public QWidget {
    Q_OBJECT

public:
    explicit ActivityBarChart(QWidget* parent = nullptr);

    void setBuckets(std::vector<TimeBucket> buckets);
    void setTheme(const StatusTheme& theme);

    const std::optional<TimeBucket>& hoveredBucket() const { return hoveredBucket_; }
    // Set by the host; does not signal back.
    void setHoveredBucket(std::optional<TimeBucket> bucket);

    // The labels under the bars, leading to trailing.
    QStringList axisLabels() const;
    const std::vector<ActivityBar*>& bars() const { return bars_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The pointer changed the hovered bucket.
    void hoveredBucketChanged();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void pointerEntered(size_t index);
    void pointerLeft(size_t index);
    void layoutBars();
    void restyleBars();
    double axisRowHeight() const;

    std::vector<TimeBucket> buckets_;
    StatusTheme theme_ = StatusTheme::forRemainingRatio(1, false);
    std::optional<TimeBucket> hoveredBucket_;
    std::vector<ActivityBar*> bars_;
};

}  // namespace halvorn
