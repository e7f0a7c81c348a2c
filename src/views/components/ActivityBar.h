#pragma once

#include <QBrush>
#include <QWidget>

namespace halvorn {

// One slot of the activity chart: the whole 42-point-high column is its hover area, and the bar
// stands at its bottom. It reports the pointer entering and leaving; the chart decides what
// that means.
class ActivityBar : public QWidget {
    Q_OBJECT

public:
    explicit ActivityBar(QWidget* parent = nullptr);

    void setBar(double barHeight, const QBrush& fill, double opacity);
    double barHeight() const { return barHeight_; }
    double opacity() const { return opacity_; }

signals:
    void pointerEntered();
    void pointerLeft();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double barHeight_ = 3;
    QBrush fill_;
    double opacity_ = 1;
};

}  // namespace halvorn
