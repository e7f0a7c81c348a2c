#pragma once

#include <string>

#include <QAbstractButton>

#include "ViewFonts.h"

namespace halvorn {

// A glass-style push button: an optional symbol, then an optional title, on a translucent
// capsule (or circle) with a thin light border.
class GlassButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class ControlSize { mini, small };

    GlassButton(const QString& title, ControlSize controlSize, QWidget* parent = nullptr);

    void setTitleFont(double size, FontWeight weight);
    // The symbol drawn before the title (or alone); `secondary` draws it in the secondary colour.
    void setSymbol(std::string name, double size, FontWeight weight, bool secondary = false);
    // A circle of the given side instead of a capsule.
    void setCircular(double side);
    // The prominent style: filled with the accent colour, white content.
    void setProminent(bool prominent);
    bool isProminent() const { return prominent_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    double horizontalPadding() const;
    double controlHeight() const;

    ControlSize controlSize_;
    double titleSize_ = 11;
    FontWeight titleWeight_ = FontWeight::medium;
    std::string symbol_;
    double symbolSize_ = 0;
    FontWeight symbolWeight_ = FontWeight::medium;
    bool symbolSecondary_ = false;
    double circleSide_ = 0;
    bool hovered_ = false;
    bool prominent_ = false;
};

}  // namespace halvorn
