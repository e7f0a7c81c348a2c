/*
 * Supplies the status image's fonts and measures text at the same 72 dpi the image is painted at.
 * Widths come from the TabularDigits run layout, so they match how the digits are set.
 */
#include "statusimage/StatusTypography.h"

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
        // 2835 dots per metre is about 72 per inch (2835 × 0.0254 ≈ 72.0).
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
    return TabularDigits::setLine(QString::fromStdString(text), QFontMetricsF(font, &measuringDevice()));
}

double textWidth(const std::string& text, const QFont& font) {
    const std::vector<TextRun> runs = setLine(text, font);
    // The right edge of the last run is the line's width. An empty line has no runs and measures
    // 0.
    return runs.empty() ? 0 : runs.back().x + runs.back().width;
}

double textHeight(const QFont& font) {
    QFontMetricsF metrics(font, &measuringDevice());
    return metrics.height();
}

}  // namespace halvorn::StatusTypography
