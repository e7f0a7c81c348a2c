#pragma once

#include <functional>

#include <QColor>
#include <QImage>
#include <QRect>

namespace halvorn::testing {

// WCAG 2 relative luminance (0 black ... 1 white) and contrast ratio (1 ... 21) of opaque colours.
double relativeLuminance(const QColor& colour);
double contrastRatio(const QColor& a, const QColor& b);

// The colour most pixels of `area` have: the background of a bar.
QColor dominantColour(const QImage& image, QRect area);

// What stands out from `background` in `area`: the pixel `matches` accepts (all when empty) with
// the highest contrast against it, and that contrast; ratio 1 and an invalid colour when none does.
struct Contrast {
    QColor colour;
    double ratio = 1;
};
Contrast strongestContrast(const QImage& image, QRect area, const QColor& background,
                           const std::function<bool(const QColor&)>& matches = {});

// A grey (red, green and blue within `spread` of each other): the track and texts, not a
// coloured arc.
bool isGrey(const QColor& colour, int spread = 24);

}  // namespace halvorn::testing
