/*
 * Lays out a line as runs: each digit gets its own fixed-width cell, and the text between digits
 * becomes one run. Width, ink, elision and drawing are all derived from that same layout.
 */
#include "TabularDigits.h"

#include <algorithm>

#include <QPainter>

namespace halvorn::TabularDigits {

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The cell is the largest advance among '0' to '9', so any digit fits centred in it.
double digitCell(const QFontMetricsF& metrics) {
    double cell = 0;
    for (char digit = '0'; digit <= '9'; ++digit) {
        cell = std::max(cell, metrics.horizontalAdvance(QChar::fromLatin1(digit)));
    }
    return cell;
}

}  // namespace

std::vector<Run> setLine(const QString& text, const QFontMetricsF& metrics) {
    std::vector<Run> runs;
    if (text.isEmpty()) return runs;
    const double cell = digitCell(metrics);
    double x = 0;
    QString pending;
    // Non-digits gathered since the last digit are measured together as one run.
    const auto flush = [&] {
        if (pending.isEmpty()) return;
        const double advance = metrics.horizontalAdvance(pending);
        runs.push_back({pending, x, advance, advance});
        x += advance;
        pending.clear();
    };
    for (const QChar c : text) {
        if (!isDigit(c)) {
            pending += c;
            continue;
        }
        flush();
        runs.push_back({QString(c), x, cell, metrics.horizontalAdvance(c)});
        x += cell;
    }
    flush();
    return runs;
}

double width(const QString& text, const QFontMetricsF& metrics) {
    const std::vector<Run> runs = setLine(text, metrics);
    return runs.empty() ? 0 : runs.back().x + runs.back().width;
}

QRectF tightBoundingRect(const QString& text, const QFontMetricsF& metrics) {
    QRectF ink;
    for (const Run& run : setLine(text, metrics)) {
        const QRectF glyphs = metrics.tightBoundingRect(run.text);
        if (glyphs.isEmpty()) continue;
        // A narrow digit's glyphs sit centred in its cell, hence the shift by half the spare
        // width; runs with no ink, such as spaces, add nothing.
        ink |= glyphs.translated(run.x + (run.width - run.advance) / 2, 0);
    }
    return ink;
}

QString elided(const QString& text, const QFontMetricsF& metrics, double available) {
    if (width(text, metrics) <= available) return text;
    const QString ellipsis = QStringLiteral("…");
    // The longest prefix that fits with the ellipsis: widths grow with the prefix.
    qsizetype fits = -1;
    qsizetype low = 0;
    // Prefixes up to one short of the whole text are searched, because the whole text already
    // failed to fit.
    qsizetype high = text.size() - 1;
    while (low <= high) {
        const qsizetype mid = (low + high) / 2;
        if (width(text.left(mid) + ellipsis, metrics) <= available) {
            fits = mid;
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    // Not even the ellipsis alone fits.
    if (fits < 0) return {};
    // Never split a surrogate pair.
    if (fits > 0 && text.at(fits - 1).isHighSurrogate()) --fits;
    return text.left(fits) + ellipsis;
}

void draw(QPainter& painter, const QFontMetricsF& metrics, const QRectF& box, Qt::Alignment alignment,
          const QString& text) {
    const std::vector<Run> runs = setLine(text, metrics);
    if (runs.empty()) return;
    const double total = runs.back().x + runs.back().width;
    double left = box.left();
    if (alignment & Qt::AlignRight) {
        left = box.right() - total;
    } else if (alignment & Qt::AlignHCenter) {
        left = box.center().x() - total / 2;
    }
    // Horizontal alignment is already applied through `left`, so each run is drawn left-aligned at
    // its own x and only the vertical alignment is kept.
    const int flags =
        static_cast<int>(alignment & Qt::AlignVertical_Mask) | Qt::AlignLeft | Qt::TextSingleLine | Qt::TextDontClip;
    for (const Run& run : runs) {
        // The same centring within the cell that tightBoundingRect uses.
        const double x = left + run.x + (run.width - run.advance) / 2;
        painter.drawText(QRectF(x, box.top(), run.advance, box.height()), flags, run.text);
    }
}

}  // namespace halvorn::TabularDigits
