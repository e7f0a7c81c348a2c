/*
 * Keeps one ActivityBar child per time bucket, sets them side by side across the width and styles
 * them from the buckets, the theme and the hovered bucket. setBuckets recreates the children only
 * when the bucket count changes and otherwise just restyles them. Hover arrives from the bars
 * through pointerEntered and pointerLeft, which update hoveredBucket_ and signal, while
 * setHoveredBucket changes it silently. The chart paints the axis labels itself, in a row below
 * the bars.
 */
#include "components/ActivityBarChart.h"

#include <cmath>

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include "CoreText.h"
#include "ViewColors.h"
#include "ViewFonts.h"
#include "components/ActivityBar.h"
#include "components/ActivityChartGeometry.h"

namespace halvorn {

namespace Geometry = ActivityChartGeometry;

ActivityBarChart::ActivityBarChart(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(static_cast<int>(Geometry::rowHeight));
}

void ActivityBarChart::setBuckets(std::vector<TimeBucket> buckets) {
    // Each bar's connections capture its index, so bars are replaced only on a count change; with
    // the same count the existing bars are restyled in place.
    const bool countChanged = buckets.size() != buckets_.size();
    buckets_ = std::move(buckets);
    if (countChanged) {
        // Deleting a bar at once also drops its connections before new bars with the same indices
        // are connected.
        for (ActivityBar* bar : bars_) delete bar;
        bars_.clear();
        for (size_t i = 0; i < buckets_.size(); ++i) {
            auto* bar = new ActivityBar(this);
            connect(bar, &ActivityBar::pointerEntered, this, [this, i] { pointerEntered(i); });
            connect(bar, &ActivityBar::pointerLeft, this, [this, i] { pointerLeft(i); });
            // Children created after the chart is already shown need an explicit show.
            bar->show();
            bars_.push_back(bar);
        }
        // With no buckets only the bar row is reserved; otherwise the gap and an axis row as high
        // as the label font are added.
        const double height =
            buckets_.empty() ? Geometry::rowHeight : Geometry::rowHeight + Geometry::axisSpacing + axisRowHeight();
        setFixedHeight(static_cast<int>(std::ceil(height)));
        layoutBars();
    }
    restyleBars();
    update();
}

void ActivityBarChart::setTheme(const StatusTheme& theme) {
    theme_ = theme;
    restyleBars();
}

void ActivityBarChart::setHoveredBucket(std::optional<TimeBucket> bucket) {
    hoveredBucket_ = std::move(bucket);
    restyleBars();
}

void ActivityBarChart::pointerEntered(size_t index) {
    if (index >= buckets_.size()) return;
    // The bucket is stored by value, and dimming and leaving compare ids, so the hover keeps
    // matching after setBuckets as long as that id remains.
    hoveredBucket_ = buckets_[index];
    restyleBars();
    emit hoveredBucketChanged();
}

void ActivityBarChart::pointerLeft(size_t index) {
    // The pointer may already have entered the next bar (leave and enter come in either order
    // when it moves fast); only the bar that is still hovered clears the hover.
    if (index >= buckets_.size() || !hoveredBucket_ || hoveredBucket_->id != buckets_[index].id) return;
    hoveredBucket_.reset();
    restyleBars();
    emit hoveredBucketChanged();
}

QStringList ActivityBarChart::axisLabels() const {
    QStringList labels;
    for (size_t index : Geometry::axisLabelIndices(buckets_.size())) {
        labels << coreText(buckets_[index].label);
    }
    return labels;
}

double ActivityBarChart::axisRowHeight() const {
    // Measured with the same 9-point medium font that paintEvent uses for the labels.
    return QFontMetricsF(systemFont(9, FontWeight::medium, this)).height();
}

QSize ActivityBarChart::sizeHint() const { return {200, height()}; }

QSize ActivityBarChart::minimumSizeHint() const { return {0, height()}; }

void ActivityBarChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutBars();
}

void ActivityBarChart::layoutBars() {
    const size_t n = bars_.size();
    if (n == 0) return;
    const double spacing = Geometry::barSpacing(n);
    // The n - 1 gaps come off the width first and the rest is split evenly: 24 buckets in 200
    // points with spacing 3 give slots of (200 - 69) / 24, about 5.46.
    const double slot = (width() - spacing * static_cast<double>(n - 1)) / static_cast<double>(n);
    for (size_t i = 0; i < n; ++i) {
        // Whole-pixel edges from the exact fractional ones, so slots tile without gaps or overlap.
        const double left = static_cast<double>(i) * (slot + spacing);
        const int x0 = static_cast<int>(std::round(left));
        const int x1 = static_cast<int>(std::round(left + slot));
        // Each slot is at least one pixel wide even in a chart too narrow for its slots, and
        // always the full row high, since the bar paints its own height inside.
        bars_[i]->setGeometry(x0, 0, std::max(1, x1 - x0), static_cast<int>(Geometry::rowHeight));
    }
}

void ActivityBarChart::restyleBars() {
    const double most = Geometry::maxTokens(buckets_);
    // Empty buckets get a faint fill in the label colour; the others get the theme gradient over a
    // unit square, which each bar refits to its own rectangle.
    const QBrush emptyFill(ViewColors::withAlpha(ViewColors::label(palette()), 0.09));
    const QBrush fullFill(theme_.gradient(QRectF(0, 0, 1, 1)));
    for (size_t i = 0; i < bars_.size() && i < buckets_.size(); ++i) {
        const TimeBucket& bucket = buckets_[i];
        // While a bucket is hovered, every other bar fades to 0.45 opacity; with none hovered, all
        // stay at full opacity.
        const bool dimmed = hoveredBucket_ && hoveredBucket_->id != bucket.id;
        const bool empty = static_cast<double>(bucket.actualTokens) < 1;
        bars_[i]->setBar(Geometry::barHeight(bucket.actualTokens, most), empty ? emptyFill : fullFill,
                         dimmed ? 0.45 : 1.0);
    }
}

void ActivityBarChart::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) restyleBars();  // the empty-bar colour follows the text colour
}

void ActivityBarChart::paintEvent(QPaintEvent*) {
    // Without buckets there is nothing to label, and the return also keeps labels.front() below
    // from being called on an empty list.
    if (buckets_.empty()) return;
    QPainter painter(this);
    const QFont font = systemFont(9, FontWeight::medium, this);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(ViewColors::withAlpha(ViewColors::secondaryLabel(palette()), 0.75));
    const QStringList labels = axisLabels();
    const double top = Geometry::rowHeight + Geometry::axisSpacing;
    const double h = metrics.height();
    const double w = width();
    // First at the leading edge, last at the trailing edge, a middle one halfway through the
    // space left between them.
    const double firstWidth = metrics.horizontalAdvance(labels.front());
    const double lastWidth = metrics.horizontalAdvance(labels.back());
    painter.drawText(QRectF(0, top, firstWidth + 1, h), Qt::AlignLeft | Qt::AlignVCenter, labels.front());
    painter.drawText(QRectF(w - lastWidth - 1, top, lastWidth + 1, h), Qt::AlignRight | Qt::AlignVCenter,
                     labels.back());
    if (labels.size() == 3) {
        const double middleWidth = metrics.horizontalAdvance(labels[1]);
        // With width 200 and labels 30, 26 and 28 wide, free is 116, so the middle label starts at
        // 30 + 58 = 88.
        const double free = w - firstWidth - middleWidth - lastWidth;
        painter.drawText(QRectF(firstWidth + free / 2, top, middleWidth + 1, h), Qt::AlignLeft | Qt::AlignVCenter,
                         labels[1]);
    }
}

}  // namespace halvorn
