/*
 * Computes relative luminance and contrast ratios of colours and scans image areas for the most
 * common pixel colour and for the pixel that stands out most against a background. Both scans clip
 * the area to the image first, so an area wholly outside it gives the empty result.
 */
#include "ColourContrast.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace halvorn::testing {

namespace {

// Converts an sRGB channel in 0...1 to linear light, using the straight segment below 0.04045 and
// the 2.4 power curve above it.
double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

}  // namespace

double relativeLuminance(const QColor& colour) {
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // Always 1 or more. White against black gives (1 + 0.05) / (0 + 0.05) = 21, and a colour
    // against itself gives 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor dominantColour(const QImage& image, QRect area) {
    std::map<QRgb, int> counts;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // Alpha is forced opaque, so pixels that differ only in alpha are counted as one colour.
        for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y) | 0xff000000U];
    }
    // An empty area returns an invalid QColor.
    if (counts.empty()) return {};
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    return QColor::fromRgb(most->first);
}

Contrast strongestContrast(const QImage& image, QRect area, const QColor& background,
                           const std::function<bool(const QColor&)>& matches) {
    Contrast strongest;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor colour = QColor::fromRgb(image.pixel(x, y));
            // An empty function accepts every pixel.
            if (matches && !matches(colour)) continue;
            const double ratio = contrastRatio(colour, background);
            // The ratio starts at 1 and must be strictly exceeded, so among equal ratios the first
            // pixel in row order wins, and a pixel matching the background is never chosen.
            if (ratio > strongest.ratio) strongest = {colour, ratio};
        }
    }
    return strongest;
}

bool isGrey(const QColor& colour, int spread) {
    const int high = std::max({colour.red(), colour.green(), colour.blue()});
    const int low = std::min({colour.red(), colour.green(), colour.blue()});
    // For example, (120, 130, 140) spans 20 and is grey at the default spread of 24.
    return high - low <= spread;
}

}  // namespace halvorn::testing
