/*
 * Defines the program's symbol glyphs as vector outlines and looks them up by symbol name. Each
 * maker builds a GlyphOutline in a box 100 units high with y down. It puts line work into strokes
 * and solid shapes into fills, using a few helpers: circles, polylines, hexagons, glints and arcs.
 * glyphOutline searches the name table in order and builds the matching outline afresh on each
 * call. It returns nothing for a name that is not in the table.
 */
#include "GlyphOutlines.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <utility>

#include <QPainterPathStroker>
#include <QTransform>

namespace halvorn {

namespace {

constexpr double degrees = std::numbers::pi / 180.0;

QPainterPath circle(QPointF centre, double radius) {
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

// Moves to the first point and draws lines through the rest. Passing closed as false leaves an
// open polyline, which the cpu pins and other strokes use for single segments.
QPainterPath polygon(std::initializer_list<QPointF> points, bool closed = true) {
    QPainterPath path;
    bool first = true;
    for (const QPointF& p : points) {
        if (first)
            path.moveTo(p);
        else
            path.lineTo(p);
        first = false;
    }
    if (closed) path.closeSubpath();
    return path;
}

// A pointed-top hexagon.
QPainterPath hexagon(QPointF centre, double radius) {
    QPainterPath path;
    for (int k = 0; k < 6; ++k) {
        // Corner k sits at -90 + 60k degrees. With y down, -90 puts the first corner straight
        // above the centre, which gives the pointed top.
        const double a = (-90 + 60 * k) * degrees;
        const QPointF p(centre.x() + radius * std::cos(a), centre.y() + radius * std::sin(a));
        if (k == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

// A four-pointed star with concave sides, the shape of a glint.
QPainterPath glint(QPointF c, double radius) {
    // Each side is a quadratic curve whose control point sits 0.14 of the radius from the centre
    // on both axes. This pulls the side inward into a concave curve.
    const double pinch = radius * 0.14;
    QPainterPath path;
    path.moveTo(c.x(), c.y() - radius);
    path.quadTo(c.x() + pinch, c.y() - pinch, c.x() + radius, c.y());
    path.quadTo(c.x() + pinch, c.y() + pinch, c.x(), c.y() + radius);
    path.quadTo(c.x() - pinch, c.y() + pinch, c.x() - radius, c.y());
    path.quadTo(c.x() - pinch, c.y() - pinch, c.x(), c.y() - radius);
    path.closeSubpath();
    return path;
}

// An arc of a circle; angles in degrees, 0 at three o'clock, counterclockwise on screen.
QPainterPath arc(QPointF centre, double radius, double start, double sweep) {
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path;
    // arcMoveTo first puts the current point on the arc's start, so the path holds no line from
    // the origin to the arc.
    path.arcMoveTo(box, start);
    path.arcTo(box, start, sweep);
    return path;
}

GlyphOutline sparkles() {
    GlyphOutline g{100, {}, {}};
    g.fills.addPath(glint({40, 60}, 36));
    g.fills.addPath(glint({79, 22}, 17));
    g.fills.addPath(glint({84, 84}, 11));
    return g;
}

GlyphOutline cpu() {
    GlyphOutline g{100, {}, {}};
    g.strokes.addRoundedRect(QRectF(22, 22, 56, 56), 8, 8);
    g.fills.addRoundedRect(QRectF(38, 38, 24, 24), 3, 3);
    // Three pins on each of the four sides, twelve in all. Each runs from 7 to 20 or from 80 to
    // 93, just outside the 22 to 78 frame.
    for (double p : {36.0, 50.0, 64.0}) {
        g.strokes.addPath(polygon({{p, 7}, {p, 20}}, false));
        g.strokes.addPath(polygon({{p, 80}, {p, 93}}, false));
        g.strokes.addPath(polygon({{7, p}, {20, p}}, false));
        g.strokes.addPath(polygon({{80, p}, {93, p}}, false));
    }
    return g;
}

GlyphOutline gaugeWithNeedle() {
    GlyphOutline g{100, {}, {}};
    const QPointF c(50, 50);
    g.strokes.addPath(circle(c, 44));
    // Seven ticks over the 240 degrees of the dial, lower left round to lower right.
    for (int k = 0; k < 7; ++k) {
        // The angles run 210, 170, ... down to -30 degrees. The sine is subtracted because the box
        // has y down, so 90 degrees points up.
        const double a = (210 - 40 * k) * degrees;
        g.fills.addPath(circle({c.x() + 31 * std::cos(a), c.y() - 31 * std::sin(a)}, 3.6));
    }
    // The needle sits 67 percent of the way round the 240-degree sweep: 210 - 160.8 = 49.2
    // degrees, pointing up and to the right.
    const double needle = (210 - 0.67 * 240) * degrees;
    g.strokes.addPath(polygon({c, {c.x() + 27 * std::cos(needle), c.y() - 27 * std::sin(needle)}}, false));
    g.fills.addPath(circle(c, 8));
    return g;
}

GlyphOutline waveformEcg() {
    GlyphOutline g{120, {}, {}};
    g.strokes.addPath(polygon({{6, 55}, {32, 55}, {42, 33}, {54, 86}, {66, 14}, {78, 70}, {86, 55}, {114, 55}}, false));
    return g;
}

GlyphOutline boltCircle() {
    GlyphOutline g{100, {}, {}};
    g.strokes.addPath(circle({50, 50}, 44));
    g.fills.addPath(polygon({{57, 16}, {29, 56}, {48, 56}, {43, 84}, {71, 43}, {52, 43}}));
    return g;
}

GlyphOutline hexagonFill() {
    GlyphOutline g{92, {}, {}};
    g.fills.addPath(hexagon({46, 50}, 44));
    // Stroking the same outline at the weight's width, with round joins, grows the filled hexagon
    // outward and rounds its corners.
    g.strokes.addPath(hexagon({46, 50}, 44));  // rounds the corners
    return g;
}

GlyphOutline atom() {
    GlyphOutline g{100, {}, {}};
    for (double angle : {0.0, 60.0, -60.0}) {
        QPainterPath orbit;
        orbit.addEllipse(QPointF(0, 0), 45, 16);
        QTransform t;
        t.translate(50, 50);
        // Each 45 by 16 ellipse is rotated about the centre to 0, 60 and -60 degrees, giving three
        // crossing orbits.
        t.rotate(angle);
        g.strokes.addPath(t.map(orbit));
    }
    g.fills.addPath(circle({50, 50}, 8));
    return g;
}

GlyphOutline circleHexagonGrid() {
    GlyphOutline g{100, {}, {}};
    // With the odd-even fill rule, each hexagon inside the disc cuts a hole in it instead of
    // adding to it.
    g.fills.setFillRule(Qt::OddEvenFill);
    g.fills.addPath(circle({50, 50}, 46));
    const double radius = 8.5;
    const double dx = 19.5;
    const double dy = 17;
    for (int row = -2; row <= 2; ++row) {
        const double y = 50 + row * dy;
        // Odd rows shift by half a step to form the honeycomb offset. This includes negative rows,
        // where row % 2 is -1.
        const double shift = (row % 2 == 0) ? 0 : dx / 2;
        for (int col = -3; col <= 3; ++col) {
            const double x = 50 + col * dx + shift;
            // A hexagon is kept only if its corners stay within 41 of the centre, leaving a rim of
            // at least 5 inside the radius-46 disc. At row 0, column 1 (x 69.5) gives 28 and is
            // kept; column 2 (x 89) gives 47.5 and is dropped.
            if (std::hypot(x - 50, y - 50) + radius <= 41) g.fills.addPath(hexagon({x, y}, radius));
        }
    }
    return g;
}

GlyphOutline sliderHorizontal3() {
    GlyphOutline g{110, {}, {}};
    const std::pair<double, double> rows[] = {{20, 72}, {50, 34}, {80, 82}};
    for (const auto& [y, knob] : rows) {
        g.strokes.addPath(polygon({{8, y}, {102, y}}, false));
        g.fills.addPath(circle({knob, y}, 10.5));
    }
    return g;
}

GlyphOutline power() {
    GlyphOutline g{100, {}, {}};
    // The arc runs from 122 degrees round 296 degrees to 58. This leaves a 64-degree gap centred
    // on the top for the vertical bar.
    g.strokes.addPath(arc({50, 56}, 38, 122, 296));
    g.strokes.addPath(polygon({{50, 8}, {50, 50}}, false));
    return g;
}

GlyphOutline wifi() {
    GlyphOutline g{120, {}, {}};
    const QPointF c(60, 88);
    // Three arcs from 45 to 135 degrees, each centred on the top, share a centre at (60, 88). The
    // dot sits 4 above that centre.
    for (double radius : {24.0, 46.0, 68.0}) g.strokes.addPath(arc(c, radius, 45, 90));
    g.fills.addPath(circle({60, 84}, 8));
    return g;
}

GlyphOutline paintbrush() {
    GlyphOutline g{100, {}, {}};
    g.strokes.addPath(polygon({{88, 10}, {58, 42}}, false));
    QPainterPath ferrule = polygon({{54, 34}, {66, 46}, {58, 56}, {44, 44}});
    g.fills.addPath(ferrule);
    QPainterPath head;
    head.moveTo(42, 46);
    head.lineTo(56, 60);
    // The head runs from the ferrule's lower edge down to the tip at (8, 93), then back through
    // two curves to its start.
    head.cubicTo(54, 80, 36, 94, 8, 93);
    head.cubicTo(14, 84, 16, 72, 20, 62);
    head.cubicTo(24, 52, 32, 46, 42, 46);
    head.closeSubpath();
    g.fills.addPath(head);
    return g;
}

GlyphOutline macwindowOnRectangle() {
    GlyphOutline g{120, {}, {}};
    const QRectF front(6, 34, 82, 58);
    QPainterPath back;
    back.addRoundedRect(QRectF(32, 8, 82, 58), 9, 9);
    // Only the part of the back window that the front one does not cover shows.
    QPainterPathStroker stroker;
    stroker.setWidth(9);
    QPainterPath cover;
    // The front rectangle, grown by 9 on each side, is cut from the back window's outline stroke.
    // This leaves a gap between the two windows.
    cover.addRoundedRect(front.adjusted(-9, -9, 9, 9), 12, 12);
    g.fills.addPath(stroker.createStroke(back).subtracted(cover));
    g.strokes.addRoundedRect(front, 9, 9);
    QPainterPath titleBar;
    // A rounded bar 16 high across the front window's top, filled solid as its title bar.
    titleBar.addRoundedRect(QRectF(front.left(), front.top(), front.width(), 16), 9, 9);
    g.fills.addPath(titleBar);
    return g;
}

GlyphOutline chartLineUptrend() {
    GlyphOutline g{110, {}, {}};
    g.strokes.addPath(polygon({{10, 8}, {10, 92}, {104, 92}}, false));
    g.strokes.addPath(polygon({{26, 74}, {46, 50}, {64, 62}, {98, 22}}, false));
    return g;
}

struct NamedGlyph {
    std::string_view name;
    GlyphOutline (*make)();
};

// Maps each symbol name to its maker. A lookup takes the first matching entry.
constexpr NamedGlyph glyphs[] = {
    {"sparkles", sparkles},
    {"cpu", cpu},
    {"gauge.with.dots.needle.67percent", gaugeWithNeedle},
    {"waveform.path.ecg", waveformEcg},
    {"bolt.circle", boltCircle},
    {"hexagon.fill", hexagonFill},
    {"atom", atom},
    {"circle.hexagongrid.fill", circleHexagonGrid},
    {"slider.horizontal.3", sliderHorizontal3},
    {"power", power},
    {"wifi", wifi},
    {"paintbrush", paintbrush},
    {"macwindow.on.rectangle", macwindowOnRectangle},
    {"chart.line.uptrend.xyaxis", chartLineUptrend},
};

}  // namespace

std::optional<GlyphOutline> glyphOutline(std::string_view name) {
    for (const NamedGlyph& glyph : glyphs) {
        // Builds the outline anew for each lookup; nothing is cached.
        if (glyph.name == name) return glyph.make();
    }
    return std::nullopt;
}

}  // namespace halvorn
