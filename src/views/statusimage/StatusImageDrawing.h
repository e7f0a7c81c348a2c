#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>

#include "model/DisplayFigures.h"
#include "statusimage/StatusImageInputs.h"

namespace halvorn {

class StatusCanvas;

// The parts of the status image. Each draws inside `rect`, given in the image's y-up coordinates.

// The quota ring, a symbol or the user's image, by the main icon style; whatever cannot be drawn
// (unknown symbol, missing or unreadable image) shows the quota ring instead.
void drawMainIcon(const StatusCanvas& canvas, const QRectF& rect, const StatusImageInputs& inputs);

// The ring's track: the label colour halfway to the window colour, opaque. It stands out at least
// 3:1 from a bar of the shade the palette is made for, so the ring reads as a scale; and it stays
// so in trays that blend a translucent pixel as if its colour were not yet multiplied by its
// alpha (tint2 does), which darkened a translucent track on a dark bar until it vanished.
QColor ringTrackColor(const QPalette& palette);

// Track, remaining-quota arc from twelve o'clock clockwise, and the activity dot.
void drawRingIcon(const StatusCanvas& canvas, const QRectF& rect, const DisplayFigures& figures);

// CPU and memory as two stacked lines, one inline line or two mini bars.
void drawResources(const StatusCanvas& canvas, const QRectF& rect, const StatusImageInputs& inputs);

// The width the resource read-out needs; 0 when it is hidden.
double measureResourceWidth(const StatusImageInputs& inputs);

// The quota ring's arc colour: red when over quota or below 0.2, amber up to 0.5, else green.
QColor ringArcColor(double ratio, bool isOverQuota);

// A mini bar's fill colour for a load ratio; `tint` below the warning levels.
QColor miniBarColor(double value, const QColor& tint, const QPalette& palette);
// A mini bar's fill height: 14 × the value held to 0.12 ... 1.
double miniBarFillHeight(double value);

// A copy of `image` in one colour, keeping the image's alpha shape exactly.
QImage tintImage(const QImage& image, const QColor& color);

}  // namespace halvorn
