#pragma once

#include <optional>
#include <string_view>

#include <QColor>
#include <QImage>
#include <QRectF>

#include "ViewFonts.h"

class QPainter;

namespace halvorn {

// The named glyphs the program shows (the symbol names of the settings and the console), drawn
// from our own vector outlines at any size and weight. A name without a glyph resolves to
// nothing, and callers fall back to what they draw in that case.
namespace SymbolImages {

bool contains(std::string_view name);

// Width over height of the glyph's box; nothing for an unknown name.
std::optional<double> aspectRatio(std::string_view name);

// The glyph `pointSize` tall (its width follows its aspect ratio) in one colour, rendered at
// `devicePixelRatio`. A null image for an unknown name.
QImage image(std::string_view name, double pointSize, FontWeight weight, const QColor& color,
             double devicePixelRatio = 2.0);

// Draws the glyph centred in `rect`, as large as fits while keeping its aspect ratio.
// Returns false, drawing nothing, for an unknown name.
bool draw(QPainter& painter, std::string_view name, const QRectF& rect, FontWeight weight, const QColor& color);

}  // namespace SymbolImages

}  // namespace halvorn
