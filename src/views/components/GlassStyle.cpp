/*
 * Picks the glass colours by the palette's light or dark appearance: fixed white or black tints
 * for edges, and a label-colour tint for buttons.
 */
#include "components/GlassStyle.h"

#include "ViewColors.h"

namespace halvorn::GlassStyle {

QColor borderColor(const QPalette& palette) {
    return ViewColors::isDarkAppearance(palette) ? QColor::fromRgbF(1, 1, 1, 0.12f) : QColor::fromRgbF(1, 1, 1, 0.7f);
}

QColor windowEdgeColor(const QPalette& palette) {
    return ViewColors::isDarkAppearance(palette) ? QColor::fromRgbF(1, 1, 1, 0.2f) : QColor::fromRgbF(0, 0, 0, 0.24f);
}

QColor buttonFill(const QPalette& palette, bool hovered, bool pressed) {
    const QColor label = ViewColors::label(palette);
    const double base = ViewColors::isDarkAppearance(palette) ? 0.12 : 0.06;
    // Pressed wins over hovered: a pressed dark button gets alpha 0.12 × 2.2 = 0.264, a hovered
    // light one 0.06 × 1.6 = 0.096.
    return ViewColors::withAlpha(label, base * (pressed ? 2.2 : hovered ? 1.6 : 1.0));
}

}  // namespace halvorn::GlassStyle
