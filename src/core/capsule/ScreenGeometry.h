#pragma once

#include <cstddef>
#include <optional>
#include <vector>

// Rectangles and points on the desktop in the capsule's coordinates: origin at the lower-left
// corner of the primary screen, y growing upward, in logical pixels.
namespace halvorn {

struct ScreenPoint {
    double x = 0;
    double y = 0;

    bool operator==(const ScreenPoint&) const = default;
};

struct ScreenRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double maxX() const { return x + width; }
    double minY() const { return y; }
    double maxY() const { return y + height; }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    // Shares some area with `other`: touching edges and empty rectangles do not count.
    bool intersects(const ScreenRect& other) const;

    bool operator==(const ScreenRect&) const = default;
};

// The screens' usable areas (without panels and docks), in the desktop's own screen order.
struct ScreenArrangement {
    std::vector<ScreenRect> visibleFrames;
    std::optional<size_t> mainScreen;  // index into visibleFrames

    bool operator==(const ScreenArrangement&) const = default;
};

}  // namespace halvorn
