#pragma once

#include <functional>

#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>

#include "ViewFonts.h"

namespace halvorn {

// A text in a given size, weight and colour: one line, shortened with an ellipsis when the space
// runs out, or with `setWordWrap` as many lines as its width needs. The colour is worked out from
// the palette when painted, so theme changes apply at once.
class TextLine : public QWidget {
    Q_OBJECT

public:
    using ColorFromPalette = std::function<QColor(const QPalette&)>;

    TextLine(double size, FontWeight weight, ColorFromPalette color, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    void setColor(ColorFromPalette color);
    QColor color() const { return color_(palette()); }
    void setAlignment(Qt::Alignment alignment);
    // Long texts go on over further lines, the height following the width, instead of ending in
    // "…". For sentences that must be read whole (descriptions), not for figures.
    void setWordWrap(bool wrap);
    bool wordWrap() const { return wrap_; }
    // Digits in cells of the widest digit (TabularDigits.h), in the width asked for as in the
    // drawing, so a figure keeps its width as it changes. For figures only, not for prose; a
    // wrapped text keeps the face's spacing.
    void setTabularDigits(bool tabular);
    bool tabularDigits() const { return tabular_; }

    QFont textFont() const;
    double ascent() const;
    double descent() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return wrap_; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
    FontWeight weight_;
    ColorFromPalette color_;
    QString text_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap_ = false;
    bool tabular_ = false;
};

// A new line named `name` (so tests and the screenshot programs can find it), showing `text`.
TextLine* textLine(const char* name, double size, FontWeight weight, TextLine::ColorFromPalette color,
                   const QString& text = {});
// The same for a figure: tabular digits.
TextLine* figureLine(const char* name, double size, FontWeight weight, TextLine::ColorFromPalette color,
                     const QString& text = {});

}  // namespace halvorn
