#pragma once

#include <vector>

#include <QFontMetricsF>
#include <QRectF>
#include <QString>

class QPainter;

// Figures set with tabular digits: every digit centred in a cell as wide as the font's widest
// digit, the other characters in runs at their own advances. A figure so keeps its width as its
// digits change, also in faces whose digits are proportional (GNOME's Cantarell), and neither the
// texts nor what is sized to them jitter. Measuring and drawing both go through `setLine`, so they
// agree. For figures only (numbers, percents, token counts, times): prose keeps the face's own
// spacing.
namespace halvorn::TabularDigits {

struct Run {
    QString text;
    double x = 0;        // the run's start from the line's start
    double width = 0;    // its cell: the digit cell, or the run's advance
    double advance = 0;  // what its glyphs advance; less than `width` for a narrow digit

    bool operator==(const Run&) const = default;
};

std::vector<Run> setLine(const QString& text, const QFontMetricsF& metrics);

// The width of the line as set.
double width(const QString& text, const QFontMetricsF& metrics);

// The ink of the line as set, from its start on the baseline (as QFontMetricsF::tightBoundingRect).
QRectF tightBoundingRect(const QString& text, const QFontMetricsF& metrics);

// The text as set, shortened at its end with "…" to fit `available`; empty where not even the
// ellipsis fits.
QString elided(const QString& text, const QFontMetricsF& metrics, double available);

// Draws the line as set in `box` with the painter's font (which `metrics` measure), placed as
// QPainter::drawText places a single line at `alignment`; never clipped to the box.
void draw(QPainter& painter, const QFontMetricsF& metrics, const QRectF& box, Qt::Alignment alignment,
          const QString& text);

}  // namespace halvorn::TabularDigits
