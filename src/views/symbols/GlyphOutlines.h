#pragma once

#include <optional>
#include <string_view>

#include <QPainterPath>

namespace halvorn {

// One glyph, in a box 100 units high and `width` units wide, y down. `strokes` are centre lines
// drawn with the weight's line width and round ends; `fills` are filled as they stand.
struct GlyphOutline {
    double width = 100;
    QPainterPath strokes;
    QPainterPath fills;
};

std::optional<GlyphOutline> glyphOutline(std::string_view name);

}  // namespace halvorn
