#pragma once

#include <QWidget>

#include "components/StatusTheme.h"

namespace halvorn {

// The large quota ring of the popover and the console: a faint track, the gradient arc of what
// is left, and the remaining percent with "剩余" (or "超额") in the middle.
class SpecularRingGauge : public QWidget {
    Q_OBJECT

public:
    explicit SpecularRingGauge(double size = 72, QWidget* parent = nullptr);

    void setState(double remainingRatio, bool isOverQuota, const StatusTheme& theme);

    double gaugeSize() const { return size_; }
    // "73%": the ratio held to 0...1, as a whole percent.
    QString percentText() const;
    QString captionText() const;
    QColor captionColor() const;
    double percentFontSize() const { return 0.27 * size_; }
    double ringDiameter() const { return size_ - 6; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
    double remainingRatio_ = 1;
    bool isOverQuota_ = false;
    StatusTheme theme_ = StatusTheme::forRemainingRatio(1, false);
};

}  // namespace halvorn
