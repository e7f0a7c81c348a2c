/*
 * Scans a _NET_WM_ICON value entry by entry and copies the entry with the most pixels, row by row,
 * into an ARGB32 image.
 */
#include "WmIcon.h"

#include <cstring>

namespace halvorn::x11 {

namespace {
// Beyond any real icon; keeps a forged size from asking for gigabytes.
constexpr uint32_t kMaxSide = 4096;
}  // namespace

QImage largestWmIcon(std::span<const uint32_t> value) {
    std::span<const uint32_t> best;
    uint32_t bestWidth = 0;
    uint32_t bestHeight = 0;
    size_t at = 0;
    // At least a width and a height must remain. Since at never passes size(), the unsigned
    // subtraction cannot wrap.
    while (value.size() - at >= 2) {
        const uint32_t width = value[at];
        const uint32_t height = value[at + 1];
        at += 2;
        if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) break;
        // At most 4096 × 4096 pixels, so the product cannot overflow.
        const size_t count = size_t{width} * height;
        if (count > value.size() - at) break;
        // Strictly greater, so of two equal-sized pictures the first one is kept.
        if (count > size_t{bestWidth} * bestHeight) {
            best = value.subspan(at, count);
            bestWidth = width;
            bestHeight = height;
        }
        at += count;
    }
    if (best.empty()) return {};
    QImage image(static_cast<int>(bestWidth), static_cast<int>(bestHeight), QImage::Format_ARGB32);
    if (image.isNull()) return {};
    for (uint32_t y = 0; y < bestHeight; ++y) {
        std::memcpy(image.scanLine(static_cast<int>(y)), best.data() + size_t{y} * bestWidth, size_t{bestWidth} * 4);
    }
    return image;
}

}  // namespace halvorn::x11
