/*
 * Renders named glyph outlines in one colour. Strokes are turned into filled shapes at the
 * weight's line width, then strokes and fills are painted scaled from the 100-unit box. image
 * makes a transparent bitmap of the glyph's own size, and draw fits the glyph centred into a
 * rectangle on the caller's painter.
 */
#include "SymbolImages.h"

#include <cmath>

#include <QPainter>
#include <QPainterPathStroker>

#include "symbols/GlyphOutlines.h"

namespace halvorn::SymbolImages {

namespace {

// Line width in glyph units (the box is 100 high) for each weight.
double strokeWidth(FontWeight weight) {
    switch (weight) {
        case FontWeight::regular: return 7;
        case FontWeight::medium: return 8;
        case FontWeight::semibold: return 9.5;
        case FontWeight::bold: return 11;
    }
    // Reached only for a weight outside the four cases above.
    return 8;
}

// Paints the glyph with its box's top-left at the origin, `height` units tall.
void paintGlyph(QPainter& painter, const GlyphOutline& glyph, double height, FontWeight weight, const QColor& color) {
    QPainterPathStroker stroker;
    stroker.setWidth(strokeWidth(weight));
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath shape = stroker.createStroke(glyph.strokes);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Scaling by height / 100 maps the 100-unit box to the requested height. The already-stroked
    // outline scales along with it, so line widths stay in proportion.
    painter.scale(height / 100.0, height / 100.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(shape);
    painter.drawPath(glyph.fills);
    painter.restore();
}

}  // namespace

bool contains(std::string_view name) { return glyphOutline(name).has_value(); }

std::optional<double> aspectRatio(std::string_view name) {
    const auto glyph = glyphOutline(name);
    if (!glyph) return std::nullopt;
    return glyph->width / 100.0;
}

QImage image(std::string_view name, double pointSize, FontWeight weight, const QColor& color, double devicePixelRatio) {
    const auto glyph = glyphOutline(name);
    // Written as !(x > 0) so that NaN sizes are rejected too and yield a null image.
    if (!glyph || !(pointSize > 0) || !(devicePixelRatio > 0)) return {};
    const double width = pointSize * glyph->width / 100.0;
    QImage result(static_cast<int>(std::ceil(width * devicePixelRatio)),
                  static_cast<int>(std::ceil(pointSize * devicePixelRatio)), QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(devicePixelRatio);
    // A new QImage holds undefined pixels, so it is cleared before painting.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    paintGlyph(painter, *glyph, pointSize, weight, color);
    return result;
}

bool draw(QPainter& painter, std::string_view name, const QRectF& rect, FontWeight weight, const QColor& color) {
    const auto glyph = glyphOutline(name);
    if (!glyph) return false;
    const double aspect = glyph->width / 100.0;
    // Takes the largest height that fits both ways. A 30 by 20 rect with aspect 1.2 gives min(20,
    // 25) = 20 high and 24 wide, centred.
    const double height = std::min(rect.height(), rect.width() / aspect);
    const double width = height * aspect;
    painter.save();
    painter.translate(rect.center().x() - width / 2, rect.center().y() - height / 2);
    paintGlyph(painter, *glyph, height, weight, color);
    painter.restore();
    return true;
}

}  // namespace halvorn::SymbolImages
