/*
 * Works out the status image's width and every rectangle in it from the inputs and the measured
 * text and read-out widths. It does this in two passes: the segment widths fix the total width,
 * then one cursor places the main icon, quota text, resources, separator and application icons
 * from left to right. Nothing here draws; the result only holds sizes and positions.
 */
#include "statusimage/StatusImageLayout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace halvorn {

StatusImageLayout layoutStatusImage(const StatusImageInputs& inputs, const StatusImageMeasurements& m) {
    StatusImageLayout layout;
    const double H = StatusImageLayout::height;
    const double S = inputs.iconSize.points;
    const double G = itemSpacing(inputs.barDensity);
    const double A = appIconSpacing(inputs.barDensity);
    const double T = m.quotaText ? m.quotaTextWidth : 0;
    const double R = m.resourceWidth;
    const std::vector<RunningAppItem>& apps = inputs.apps.items;
    const size_t n = apps.size();
    // The application strip holds n icons and n - 1 gaps, so 3 icons with S 16 and A 4 give 56. It
    // is 0 when there are no applications.
    const double P = n == 0 ? 0 : static_cast<double>(n) * S + static_cast<double>(n - 1) * A;
    layout.iconSize = S;
    layout.itemSpacing = G;
    layout.appIconSpacing = A;
    layout.appStripWidth = P;

    auto& segments = layout.segmentWidths;
    if (inputs.showMainIcon) segments.push_back(S);
    if (T > 0) segments.push_back(T);
    if (R > 0) segments.push_back(R);
    if (P > 0) {
        // The one-point separator only exists between the applications and something before them.
        if (!segments.empty()) segments.push_back(1);  // the separator
        segments.push_back(P);
    }
    if (segments.empty()) {
        layout.width = S + 4;
    } else {
        const double sum = std::accumulate(segments.begin(), segments.end(), 0.0);
        // The width is the segments, plus G between each pair of neighbours, plus a margin of 2 on
        // each side, and at least 18. For example, with S 16, T 40, a separator, P 36 and G taken
        // as 6: 93 + 18 + 4 = 115.
        layout.width = std::max(18.0, sum + G * static_cast<double>(segments.size() - 1) + 4);
    }
    layout.imageWidth = static_cast<int>(std::ceil(layout.width));

    // Placement, left to right, with the same cursor the drawing follows.
    const QRectF iconSquare(2, (H - S) / 2, S, S);
    double x = 2;
    bool drewSomething = false;
    if (inputs.showMainIcon) {
        layout.mainIcon = iconSquare;
        x = 2 + S;
    }
    if (T > 0) {
        const double h = m.quotaTextHeight;
        const double start = inputs.showMainIcon ? x + G : x;
        layout.quotaText = QRectF(start, (H - h) / 2 - 0.5, T, h);
        x = start + T;
        drewSomething = true;
        if (inputs.showResourcesInBar && R > 0) {
            x += G;
            layout.resources = QRectF(x, 0, R, H);
            x += R;
        }
    } else {
        drewSomething = inputs.showMainIcon;
        if (inputs.showResourcesInBar && R > 0) {
            if (inputs.showMainIcon) x += G;
            layout.resources = QRectF(x, 0, R, H);
            x += R;
            drewSomething = true;
        }
    }
    if (n > 0) {
        if (drewSomething) {
            layout.separator = QRectF(x + G, 5, 1, H - 10);
            x += G + 1 + G;
        }
        for (size_t i = 0; i < n; ++i) {
            const bool active = apps[i].isActive;
            // Active icons sit one point higher, since y is up, and are fully opaque. The focus
            // dot goes below the icon and is kept at least 0.5 above the bottom edge.
            const double y = (H - S) / 2 + (active ? 1 : 0);
            StatusImageAppPlacement app{QRectF(x, y, S, S), active ? 1.0 : 0.85, std::nullopt};
            if (active) app.focusDot = QRectF(x + S / 2 - 1.3, std::max(y - 3.2, 0.5), 2.6, 2.6);
            layout.apps.push_back(app);
            x += S + (i + 1 < n ? A : 0);
        }
    }
    // When nothing else was placed, the fallback ring takes the main icon's square, which matches
    // the S + 4 width chosen above.
    if (T == 0 && !inputs.showMainIcon && R == 0 && n == 0) layout.fallbackRing = iconSquare;
    return layout;
}

}  // namespace halvorn
