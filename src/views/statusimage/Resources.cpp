/*
 * Measures and draws the CPU and memory read-out in one of three styles. measureResourceWidth and
 * drawResources switch on the same style and derive their text from the same StatusFigures lines,
 * so the width reserved matches what is drawn; the mini-bar style has a fixed width of 22. Mini
 * bars switch from their tint to orange and red as the load rises.
 */
#include <algorithm>
#include <cmath>

#include "ViewColors.h"
#include "model/StatusFigures.h"
#include "statusimage/StatusCanvas.h"
#include "statusimage/StatusImageDrawing.h"
#include "statusimage/StatusTypography.h"

namespace halvorn {

namespace {

// In points: two bars 5 wide, drawn 3 and 12 from the left, cover 3 to 17 of the 22 points
// reserved.
constexpr double barWidth = 5;
constexpr double barHeight = 14;
constexpr double barRadius = 2.5;

// The faint track spans the full bar height; the fill starts at the same bottom and, since y
// points up, grows upward.
void drawMiniBar(const StatusCanvas& canvas, double x, double bottom, double value, const QColor& tint) {
    canvas.fillRoundedRect(QRectF(x, bottom, barWidth, barHeight), barRadius,
                           ViewColors::withAlpha(canvas.labelColor(), 0.16));
    canvas.fillRoundedRect(QRectF(x, bottom, barWidth, miniBarFillHeight(value)), barRadius,
                           miniBarColor(value, tint, canvas.palette()));
}

}  // namespace

// Both thresholds are strict: exactly 0.85 is orange and exactly 0.65 keeps the tint.
QColor miniBarColor(double value, const QColor& tint, const QPalette& palette) {
    if (value > 0.85) return ViewColors::systemRed(palette);
    if (value > 0.65) return ViewColors::systemOrange(palette);
    return tint;
}

// The lower bound keeps a sliver visible at no load: 0 gives 1.68 points, 0.5 gives 7, 1.5 is held
// to 14.
double miniBarFillHeight(double value) { return barHeight * std::clamp(value, 0.12, 1.0); }

double measureResourceWidth(const StatusImageInputs& inputs) {
    if (!inputs.showResourcesInBar) return 0;
    const DisplayFigures& figures = inputs.figures;
    switch (inputs.resourceBarStyle) {
        case ResourceBarStyle::compactStacked: {
            // Both lines are measured with the heavier font, so the width does not jump when
            // only the memory figure changes.
            const QFont font = StatusTypography::stackedCpuFont();
            const double widest =
                std::max(StatusTypography::textWidth(StatusFigures::stackedCpuLine(figures), font),
                         StatusTypography::textWidth(StatusFigures::stackedMemoryLine(figures), font));
            // Two points of margin are added: a widest line of 27.3 gives 28 + 2 = 30.
            return std::ceil(widest) + 2;
        }
        case ResourceBarStyle::inlineText:
            return std::ceil(StatusTypography::textWidth(StatusFigures::inlineResourceLine(figures),
                                                         StatusTypography::inlineResourceFont())) +
                   2;
        case ResourceBarStyle::miniBars: return 22;
    }
    // Reached only with a style value outside the enum, which then takes no width.
    return 0;
}

void drawResources(const StatusCanvas& canvas, const QRectF& rect, const StatusImageInputs& inputs) {
    const DisplayFigures& figures = inputs.figures;
    const QColor label = canvas.labelColor();
    const double minX = rect.left();
    const double midY = rect.center().y();
    switch (inputs.resourceBarStyle) {
        // In y-up coordinates the CPU line sits above the memory line: with the middle at 11, the
        // CPU box starts at 10.5 and the memory box at 1.
        case ResourceBarStyle::compactStacked: {
            const QFont cpuFont = StatusTypography::stackedCpuFont();
            const QFont memoryFont = StatusTypography::stackedMemoryFont();
            const std::string cpu = StatusFigures::stackedCpuLine(figures);
            const std::string memory = StatusFigures::stackedMemoryLine(figures);
            canvas.drawText(cpu,
                            QRectF(minX, midY - 0.5, StatusTypography::textWidth(cpu, cpuFont),
                                   StatusTypography::textHeight(cpuFont)),
                            cpuFont, ViewColors::withAlpha(label, StatusTypography::stackedCpuAlpha));
            canvas.drawText(memory,
                            QRectF(minX, midY - 10, StatusTypography::textWidth(memory, memoryFont),
                                   StatusTypography::textHeight(memoryFont)),
                            memoryFont, ViewColors::withAlpha(label, StatusTypography::stackedMemoryAlpha));
            return;
        }
        case ResourceBarStyle::inlineText: {
            const QFont font = StatusTypography::inlineResourceFont();
            const std::string line = StatusFigures::inlineResourceLine(figures);
            const double h = StatusTypography::textHeight(font);
            // The box's bottom is set at (rect height − text height) / 2 − 0.5, counted from the
            // image's bottom; a 22-point rect and 16-point text give 2.5.
            canvas.drawText(line,
                            QRectF(minX, (rect.height() - h) / 2 - 0.5, StatusTypography::textWidth(line, font), h),
                            font, ViewColors::withAlpha(label, StatusTypography::inlineResourceAlpha));
            return;
        }
        case ResourceBarStyle::miniBars: {
            // Centres the 14-point bars vertically: a 22-point rect puts their bottom at 4.
            const double bottom = (rect.height() - barHeight) / 2;
            drawMiniBar(canvas, minX + 3, bottom, figures.cpuUsageRatio, ViewColors::systemCyan(canvas.palette()));
            drawMiniBar(canvas, minX + 12, bottom, StatusFigures::memoryRatio(figures),
                        ViewColors::systemMint(canvas.palette()));
            return;
        }
    }
}

}  // namespace halvorn
