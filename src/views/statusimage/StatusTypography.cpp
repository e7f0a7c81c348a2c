#include "statusimage/StatusTypography.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QImage>
#include <QString>

#include "ViewFonts.h"

namespace halvorn::StatusTypography {

namespace {

// A device at 72 dpi, the resolution the status image is painted at, so that measuring and
// drawing agree.
const QPaintDevice& measuringDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return device;
}

}  // namespace

QFont quotaTextFont() { return systemFont(11.5, FontWeight::medium); }
QFont inlineResourceFont() { return systemFont(11, FontWeight::medium); }
QFont stackedCpuFont() { return systemFont(8.5, FontWeight::semibold); }
QFont stackedMemoryFont() { return systemFont(8.5, FontWeight::medium); }

std::vector<TextRun> setLine(const std::string& text, const QFont& font) {
    const QFontMetricsF metrics(font, &measuringDevice());
    double digitCell = 0;
    for (char digit = '0'; digit <= '9'; ++digit) {
        digitCell = std::max(digitCell, metrics.horizontalAdvance(QChar::fromLatin1(digit)));
    }
    std::vector<TextRun> runs;
    double x = 0;
    QString pending;
    const auto flush = [&] {
        if (pending.isEmpty()) return;
        const double advance = metrics.horizontalAdvance(pending);
        runs.push_back({pending, x, advance, advance});
        x += advance;
        pending.clear();
    };
    for (const QChar c : QString::fromStdString(text)) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            pending += c;
            continue;
        }
        flush();
        runs.push_back({QString(c), x, digitCell, metrics.horizontalAdvance(c)});
        x += digitCell;
    }
    flush();
    return runs;
}

double textWidth(const std::string& text, const QFont& font) {
    const std::vector<TextRun> runs = setLine(text, font);
    return runs.empty() ? 0 : runs.back().x + runs.back().width;
}

double textHeight(const QFont& font) {
    QFontMetricsF metrics(font, &measuringDevice());
    return metrics.height();
}

}  // namespace halvorn::StatusTypography
