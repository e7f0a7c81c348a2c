/*
 * Paints a rounded bar of a set height along its bottom edge, with a set brush and opacity, and
 * turns hover enter and leave into signals. setBar stores the values and schedules a repaint.
 */
#include "components/ActivityBar.h"

#include <algorithm>

#include <QPainter>

namespace halvorn {

ActivityBar::ActivityBar(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_Hover); }

void ActivityBar::setBar(double barHeight, const QBrush& fill, double opacity) {
    barHeight_ = barHeight;
    fill_ = fill;
    opacity_ = opacity;
    update();
}

void ActivityBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_);
    // The bar is capped at the widget height, and its radius is half its smaller side, so a 3-high
    // bar in a 10-wide slot has 1.5-point round ends.
    const double h = std::min(barHeight_, static_cast<double>(height()));
    const QRectF bar(0, height() - h, width(), h);
    const double radius = std::min(bar.width(), bar.height()) / 2;
    // The gradient spans the bar itself: top-leading to bottom-trailing.
    QBrush brush = fill_;
    // A linear gradient defined in other coordinates, such as a unit square, is re-laid along this
    // bar's diagonal with the same stops; any other brush is used unchanged.
    if (const QGradient* gradient = fill_.gradient(); gradient && gradient->type() == QGradient::LinearGradient) {
        QLinearGradient fitted(bar.topLeft(), bar.bottomRight());
        fitted.setStops(gradient->stops());
        brush = QBrush(fitted);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawRoundedRect(bar, radius, radius);
}

void ActivityBar::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    emit pointerEntered();
}

void ActivityBar::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    emit pointerLeft();
}

}  // namespace halvorn
