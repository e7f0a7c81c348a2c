/*
 * Lays the labels out as equal segments inside an inset track and tracks the chosen one in
 * currentIndex_. The capsule's drawn place, highlightPosition_, is a fractional segment index that
 * glide_ animates and paintEvent reads for both the capsule and the label colours. Taps on release
 * and the navigation keys go through choose, which emits activated. setCurrentIndex reaches
 * glideTo without emitting it. glideTo calls notifyChoiceChanged for every change of choice.
 */
#include "components/GlidingSegmentedControl.h"

#include <algorithm>
#include <cmath>

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ControlAccessibility.h"
#include "ViewColors.h"
#include "ViewFonts.h"
#include "components/KeyboardFocus.h"

namespace halvorn {

namespace {

// Gap between the control's rounded edge and the segments on every side.
constexpr double inset = 2.5;
constexpr double segmentSpacing = 2;
constexpr double labelPadding = 4;  // above and below the label

// The standard ease-out curve: a cubic Bezier through (0.58, 1).
QEasingCurve easeOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

}  // namespace

GlidingSegmentedControl::GlidingSegmentedControl(QWidget* parent) : QWidget(parent) {
    // The height is fixed to the sizeHint height, while the width stretches.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Tab reaches it; a tap with the mouse leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    glide_.setDuration(glideMilliseconds);
    glide_.setEasingCurve(easeOut());
    // Each animation step stores the fractional position and repaints, so the capsule and the
    // label colours move together.
    connect(&glide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        highlightPosition_ = value.toDouble();
        update();
    });
}

void GlidingSegmentedControl::setItems(const QStringList& labels) {
    labels_ = labels;
    glide_.stop();
    // No segment is chosen until the caller says which; a choice beyond the new list ends there.
    if (labels_.isEmpty()) {
        currentIndex_ = noSelection;
    } else {
        // A choice past the new end is clamped: index 4 with three labels becomes 2. Because min
        // keeps noSelection (-1), an empty choice stays empty.
        currentIndex_ = std::min(currentIndex_, static_cast<int>(labels_.size()) - 1);
    }
    // The capsule jumps here without gliding. With no choice it rests at 0, which nothing paints.
    highlightPosition_ = std::max(currentIndex_, 0);
    updateGeometry();
    update();
}

void GlidingSegmentedControl::setCurrentIndex(int index) {
    // Reselecting the same index does nothing, which avoids a repaint or notification.
    if (index == currentIndex_) return;
    // Clearing stops any glide and leaves highlightPosition_ where it was. The next glideTo then
    // jumps, because nothing was selected.
    if (index == noSelection) {
        currentIndex_ = noSelection;
        glide_.stop();
        update();
        notifyChoiceChanged(this);
        return;
    }
    if (index < 0 || index >= labels_.size()) return;
    glideTo(index);
}

void GlidingSegmentedControl::glideTo(int index) {
    // This must be read before currentIndex_ is overwritten.
    const bool hadSelection = currentIndex_ != noSelection;
    currentIndex_ = index;
    // Listeners hear of the new index before the capsule starts moving.
    notifyChoiceChanged(this);
    glide_.stop();
    // Coming from noSelection, there is no old capsule to glide from, so it appears at once.
    if (!isVisible() || !hadSelection) {
        // Nothing to watch: the capsule is simply there when the control is shown.
        highlightPosition_ = index;
        update();
        return;
    }
    // Starting from the current fractional position lets an interrupted glide carry on from where
    // the capsule is, not from the old index.
    glide_.setStartValue(highlightPosition_);
    glide_.setEndValue(static_cast<double>(index));
    glide_.start();
}

QRectF GlidingSegmentedControl::segmentRect(int index) const {
    const int n = static_cast<int>(labels_.size());
    if (n == 0) return {};
    const QRectF inner = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Example: 200 wide gives an inner width of 195. With three segments, each is (195 − 4) / 3 ≈
    // 63.67 wide, and segment 1 starts at 2.5 + 65.67 = 68.17.
    const double width = (inner.width() - segmentSpacing * (n - 1)) / n;
    return QRectF(inner.left() + index * (width + segmentSpacing), inner.top(), width, inner.height());
}

QRectF GlidingSegmentedControl::highlightRect() const {
    if (labels_.isEmpty() || currentIndex_ == noSelection) return {};
    const QRectF first = segmentRect(0);
    // Segments are evenly spaced, so the position maps linearly: 0.5 lies halfway between segments
    // 0 and 1.
    const double step = first.width() + segmentSpacing;
    return first.translated(highlightPosition_ * step, 0);
}

QSize GlidingSegmentedControl::sizeHint() const {
    const QFontMetricsF metrics(systemFont(10.5, FontWeight::semibold, this));
    double widest = 0;
    for (const QString& label : labels_) widest = std::max(widest, metrics.horizontalAdvance(label));
    const double n = static_cast<double>(labels_.size());
    // Every segment is sized for the widest label plus 16 points of padding, so the hint fits all
    // labels at equal widths.
    const double width = n * (widest + 16) + std::max(0.0, n - 1) * segmentSpacing + 2 * inset;
    const double height = metrics.height() + 2 * labelPadding + 2 * inset;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

// Only the insets are required horizontally; a narrower control elides the labels in paintEvent.
QSize GlidingSegmentedControl::minimumSizeHint() const { return {static_cast<int>(2 * inset), sizeHint().height()}; }

int GlidingSegmentedControl::segmentAt(const QPointF& point) const {
    // The hit area also reaches into the inset above and below, so the full height counts. It
    // returns -1 outside every segment.
    for (int i = 0; i < labels_.size(); ++i) {
        // The gaps between segments belong to the nearer segment.
        if (segmentRect(i).adjusted(-segmentSpacing / 2, -inset, segmentSpacing / 2, inset).contains(point)) return i;
    }
    return -1;
}

void GlidingSegmentedControl::mousePressEvent(QMouseEvent* event) {
    // Taken here, so that it never reaches a window that moves when dragged by its background.
    if (event->button() == Qt::LeftButton) {
        // Accepting the press is what keeps it here; the choice itself is made on release.
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void GlidingSegmentedControl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int index = segmentAt(event->position());
    // A release outside every segment, such as after dragging off the control, chooses nothing.
    if (index < 0) return;
    choose(index);
}

void GlidingSegmentedControl::choose(int index) {
    // Choosing the current index does not glide, but it still emits activated.
    if (index != currentIndex_) glideTo(index);
    emit activated(index);
}

void GlidingSegmentedControl::keyPressEvent(QKeyEvent* event) {
    const int last = static_cast<int>(labels_.size()) - 1;
    // With nothing chosen yet, any of these keys starts at the first segment.
    const int from = currentIndex_ == noSelection ? -1 : currentIndex_;
    int target = noSelection;
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up: target = std::max(0, from - 1); break;
        case Qt::Key_Right:
        case Qt::Key_Down: target = std::min(last, from + 1); break;
        case Qt::Key_Home: target = 0; break;
        case Qt::Key_End: target = last; break;
        default: QWidget::keyPressEvent(event); return;
    }
    // Navigation keys are accepted even when they change nothing, so they do not reach the parent.
    event->accept();
    // At either end the choice stays, and nothing is reported.
    if (last < 0 || target == currentIndex_) return;
    choose(target);
}

void GlidingSegmentedControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const QPalette& pal = palette();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ViewColors::withAlpha(ViewColors::quaternaryLabel(pal), 0.45));
    painter.drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    // The focus ring is drawn over the track but under the capsule and labels.
    paintFocusRing(painter, *this, bounds, bounds.height() / 2);
    if (labels_.isEmpty()) return;

    if (currentIndex_ != noSelection) {
        const QRectF capsule = highlightRect();
        const double radius = capsule.height() / 2;
        // A soft shadow one point below: black at 0.08, spread over about two points.
        for (int ring = 2; ring >= 1; --ring) {
            painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.08f / ring));
            painter.drawRoundedRect(capsule.translated(0, 1).adjusted(-ring * 0.5, -ring * 0.5, ring * 0.5, ring * 0.5),
                                    radius + ring * 0.5, radius + ring * 0.5);
        }
        painter.setBrush(ViewColors::withAlpha(ViewColors::windowBackground(pal), 0.88));
        painter.drawRoundedRect(capsule, radius, radius);
    }

    const QFont selectedFont = systemFont(10.5, FontWeight::semibold, this);
    const QFont plainFont = systemFont(10.5, FontWeight::medium, this);
    const QColor primary = ViewColors::label(pal);
    const QColor secondary = ViewColors::secondaryLabel(pal);
    for (int i = 0; i < labels_.size(); ++i) {
        const bool selected = i == currentIndex_;
        const QRectF segment = segmentRect(i);
        // Label colours follow the capsule as it glides.
        const double nearness =
            currentIndex_ == noSelection ? 0.0 : std::clamp(1.0 - std::abs(highlightPosition_ - i), 0.0, 1.0);
        QColor color;
        color.setRgbF(secondary.redF() + (primary.redF() - secondary.redF()) * nearness,
                      secondary.greenF() + (primary.greenF() - secondary.greenF()) * nearness,
                      secondary.blueF() + (primary.blueF() - secondary.blueF()) * nearness,
                      secondary.alphaF() + (primary.alphaF() - secondary.alphaF()) * nearness);
        // The font follows currentIndex_, not the position, so the new label turns semibold at the
        // start of a glide.
        const QFont& font = selected ? selectedFont : plainFont;
        painter.setFont(font);
        painter.setPen(color);
        // Four points are kept free so that the elided text does not touch the segment's edges.
        const QString text = QFontMetricsF(font).elidedText(labels_[i], Qt::ElideRight, segment.width() - 4);
        painter.drawText(segment, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
}

}  // namespace halvorn
