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
    // The radius inside the stroke: the centre texts keep within it.
    double innerRadius() const { return ringDiameter() / 2 - lineWidth / 2; }

    // Where the centre texts are drawn, in widget coordinates. The percent's size is the nominal
    // one unless "100%", the widest figure, would touch the stroke; then it is as large as fits,
    // for every figure, so the size does not change with the value.
    struct CentreText {
        QFont percentFont;
        QFont captionFont;
        QRectF percentBox;  // the line box each text is centred in
        QRectF captionBox;
    };
    CentreText centreText() const;
    // The ink of `text` in the percent's font and place, and of the caption.
    QRectF percentInk(const QString& text) const;
    QRectF captionInk() const;

    static constexpr double lineWidth = 6.5;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
    double remainingRatio_ = 1;
    bool isOverQuota_ = false;
    StatusTheme theme_ = StatusTheme::forRemainingRatio(1, false);
};

}  // namespace halvorn
