/*
 * Turns the palette into named colours. The text levels are the window text colour with its alpha
 * scaled down, and each signal colour picks a fixed light or dark variant by comparing the
 * lightness of window and text.
 */
#include "ViewColors.h"

#include <algorithm>

namespace halvorn::ViewColors {

QColor srgb(double red, double green, double blue, double alpha) {
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue),
                            static_cast<float>(alpha));
}

QColor withAlpha(QColor color, double alpha) {
    // The factor is clamped to 0..1 and multiplies the existing alpha: 0.5 on a colour already at
    // 0.8 gives 0.4, while 1.5 leaves it at 0.8.
    color.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0) * color.alphaF()));
    return color;
}

bool isDarkAppearance(const QPalette& palette) {
    // E.g. a window of lightness 0.2 under text of 0.9 counts as dark; equal lightness counts as
    // light.
    return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF();
}

QColor label(const QPalette& palette) { return palette.color(QPalette::WindowText); }

QColor secondaryLabel(const QPalette& palette) {
    return withAlpha(label(palette), isDarkAppearance(palette) ? 0.55 : 0.5);
}

QColor tertiaryLabel(const QPalette& palette) {
    return withAlpha(label(palette), isDarkAppearance(palette) ? 0.25 : 0.26);
}

QColor quaternaryLabel(const QPalette& palette) { return withAlpha(label(palette), 0.1); }

QColor quaternaryFill(const QPalette& palette) {
    return withAlpha(label(palette), isDarkAppearance(palette) ? 0.18 : 0.1);
}

QColor windowBackground(const QPalette& palette) { return palette.color(QPalette::Window); }

QColor accent(const QPalette& palette) { return palette.color(QPalette::Highlight); }

QColor systemRed(const QPalette& palette) {
    // The palette decides only which variant is used; the returned colours never take on the
    // palette's own.
    return isDarkAppearance(palette) ? QColor(255, 69, 58) : QColor(255, 59, 48);
}

QColor systemOrange(const QPalette& palette) {
    return isDarkAppearance(palette) ? QColor(255, 159, 10) : QColor(255, 149, 0);
}

QColor systemCyan(const QPalette& palette) {
    return isDarkAppearance(palette) ? QColor(100, 210, 255) : QColor(50, 173, 230);
}

QColor systemMint(const QPalette& palette) {
    return isDarkAppearance(palette) ? QColor(99, 230, 226) : QColor(0, 199, 190);
}

}  // namespace halvorn::ViewColors
