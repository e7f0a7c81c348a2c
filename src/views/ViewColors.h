#pragma once

#include <QColor>
#include <QPalette>

// The named colours the views use, resolved from the palette in force when they are drawn, so a
// light or dark theme change takes effect at the next paint.
namespace halvorn::ViewColors {

QColor srgb(double red, double green, double blue, double alpha = 1.0);
QColor withAlpha(QColor color, double alpha);

// A dark theme is one whose window colour is darker than its text.
bool isDarkAppearance(const QPalette& palette);

// The text colour hierarchy: primary text, then three fainter levels of the same colour.
QColor label(const QPalette& palette);
QColor secondaryLabel(const QPalette& palette);
QColor tertiaryLabel(const QPalette& palette);
QColor quaternaryLabel(const QPalette& palette);
// The faint fill behind cards and tracks.
QColor quaternaryFill(const QPalette& palette);

QColor windowBackground(const QPalette& palette);
QColor accent(const QPalette& palette);

// Signal colours in their light and dark variants.
QColor systemRed(const QPalette& palette);
QColor systemOrange(const QPalette& palette);
QColor systemCyan(const QPalette& palette);
QColor systemMint(const QPalette& palette);

}  // namespace halvorn::ViewColors
