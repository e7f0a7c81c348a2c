/*
 * Renders a window's drop shadow as a premultiplied image the window's size. The shape is filled
 * in translucent black and shifted down by offsetY, and its alpha is copied into a float plane.
 * That plane is blurred by three row-and-column box passes, then written back as black of that
 * alpha, and last the shape's own area is cleared. margins() gives the room those blurred edges
 * need around the shape, so the size a caller passes must leave at least that much around it.
 */
#include "components/WindowShadow.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QPainter>

namespace halvorn {

namespace {

// One box blur of `radius` along rows (`step` 1) or columns (`step` width), zero beyond the edges.
void boxBlur(std::vector<float>& plane, int width, int height, int radius, bool alongRows) {
    // One loop walks either rows or columns: lines counts them, length is the size of each, and
    // stride is the step between neighbours in the flat plane.
    const int lines = alongRows ? height : width;
    const int length = alongRows ? width : height;
    const int stride = alongRows ? 1 : width;
    // Each line is copied out first, since the sums must read unblurred values while the plane is
    // overwritten in place.
    std::vector<float> line(static_cast<size_t>(length));
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    for (int l = 0; l < lines; ++l) {
        const size_t start = alongRows ? static_cast<size_t>(l) * static_cast<size_t>(width) : static_cast<size_t>(l);
        for (int i = 0; i < length; ++i) line[static_cast<size_t>(i)] = plane[start + static_cast<size_t>(i * stride)];
        float sum = 0;
        // The running sum starts as the window for index 0, covering -radius...radius, with
        // indices below zero counting as zero; with radius 2 it is line[0]+line[1]+line[2],
        // written out as that sum over 5.
        for (int i = 0; i <= std::min(radius, length - 1); ++i) sum += line[static_cast<size_t>(i)];
        for (int i = 0; i < length; ++i) {
            plane[start + static_cast<size_t>(i * stride)] = sum * scale;
            // Slides the window one step: the value at i+radius+1 joins and the one at i-radius
            // leaves, each only when it lies inside the line.
            const int enter = i + radius + 1;
            const int leave = i - radius;
            if (enter < length) sum += line[static_cast<size_t>(enter)];
            if (leave >= 0) sum -= line[static_cast<size_t>(leave)];
        }
    }
}

}  // namespace

QMargins WindowShadow::margins() const {
    // With blur 14 and offsetY 4 this gives 14 left and right, 10 on top (the shadow is moved
    // down, so less of it shows above) and 18 at the bottom.
    const int side = static_cast<int>(std::ceil(blur));
    return {side, static_cast<int>(std::ceil(std::max(0.0, blur - offsetY))), side,
            static_cast<int>(std::ceil(blur + offsetY))};
}

QImage WindowShadow::render(const QPainterPath& shape, QSize size, double devicePixelRatio) const {
    // The image is in device pixels while painting stays in the size's points, so the blur below
    // works in device pixels.
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    // With nothing to blur, the fully transparent image is returned as it is.
    if (blur <= 0 || opacity <= 0 || shape.isEmpty()) return image;
    {
        // Scoped so this painter ends before the scanlines are read and rewritten.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shape.translated(0, offsetY), QColor::fromRgbF(0, 0, 0, static_cast<float>(opacity)));
    }
    // Three box blurs in a row come close to a Gaussian one; together they spread the shape's
    // edge over about `blur` points each way.
    const int width = image.width();
    const int height = image.height();
    std::vector<float> alpha(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) alpha[static_cast<size_t>(y) * width + x] = static_cast<float>(qAlpha(row[x]));
    }
    // Each box gets a third of the blur in device pixels, at least 1: blur 14 at ratio 2 gives
    // lround(9.33) = 9.
    const int radius = std::max(1, static_cast<int>(std::lround(blur * devicePixelRatio / 3)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(alpha, width, height, radius, true);
        boxBlur(alpha, width, height, radius, false);
    }
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Clamped so float rounding cannot step outside a byte.
            const int a = std::clamp(static_cast<int>(std::lround(alpha[static_cast<size_t>(y) * width + x])), 0, 255);
            row[x] = qRgba(0, 0, 0, a);  // black, so premultiplied as it stands
        }
    }
    // Clear under the shape itself, so that a translucent shape keeps its own colour.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Clear mode empties the pixels the path covers, whatever colour the fill names.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillPath(shape, Qt::black);
    return image;
}

}  // namespace halvorn
