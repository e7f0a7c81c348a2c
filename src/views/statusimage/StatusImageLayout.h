#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QRectF>

#include "model/QuotaSettings.h"
#include "statusimage/StatusImageInputs.h"

namespace halvorn {

// What the layout needs from measuring: the quota text (absent when hidden) with its width T
// and line height, and the resource read-out's width R (0 when hidden).
struct StatusImageMeasurements {
    std::optional<std::string> quotaText;
    double quotaTextWidth = 0;  // ceil of the measured width, 0 without text
    double quotaTextHeight = 0;
    double resourceWidth = 0;
};

struct StatusImageAppPlacement {
    QRectF icon;
    double opacity = 0.85;
    std::optional<QRectF> focusDot;  // under the active application only
};

// Every size and position of the composite image, worked out before anything is drawn. All
// rectangles are in the image's own coordinates: origin at the lower-left corner, y up.
struct StatusImageLayout {
    static constexpr double height = 22;

    double iconSize = 0;        // S
    double itemSpacing = 0;     // G
    double appIconSpacing = 0;  // A
    double appStripWidth = 0;   // P
    std::vector<double> segmentWidths;
    double width = 0;    // W
    int imageWidth = 0;  // ceil(W)

    std::optional<QRectF> mainIcon;
    std::optional<QRectF> quotaText;
    std::optional<QRectF> resources;
    std::optional<QRectF> separator;
    std::vector<StatusImageAppPlacement> apps;
    std::optional<QRectF> fallbackRing;  // only when nothing else would be drawn
};

// The applications are the inputs' bar applications, in order.
StatusImageLayout layoutStatusImage(const StatusImageInputs& inputs, const StatusImageMeasurements& measurements);

}  // namespace halvorn
