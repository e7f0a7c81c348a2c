#pragma once

#include <QFont>

class QPaintDevice;

namespace halvorn {

enum class FontWeight { regular, medium, semibold, bold };

// The system font at `size` logical pixels (the unit every layout here is written in), whatever
// the device's dots per inch: a 352-point-wide panel keeps its text in proportion. Digits of the
// desktop's sans-serif fonts are already of equal width, so figures do not jitter as they change.
// With no device the size is taken at 72 dpi, where one point is one pixel.
QFont systemFont(double size, FontWeight weight, const QPaintDevice* device = nullptr);

}  // namespace halvorn
