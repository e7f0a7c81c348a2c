/*
 * Keeps the slider's integer position in thousandths of a million tokens, so a stored budget
 * between whole millions is shown where it lies, while any move by the user is snapped to a whole
 * million. The constructor's handler does the snapping and reporting. setMillions places the
 * slider silently and records the shown value, so the handler does not report it again.
 */
#include "BudgetSlider.h"

#include <algorithm>
#include <cmath>

#include <QSignalBlocker>

#include "ConsoleTexts.h"

namespace halvorn {

BudgetSlider::BudgetSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setRange(static_cast<int>(ConsoleTexts::budgetSliderMinimum) * ticksPerMillion,
             static_cast<int>(ConsoleTexts::budgetSliderMaximum) * ticksPerMillion);
    setSingleStep(ticksPerMillion);
    setPageStep(10 * ticksPerMillion);
    connect(this, &QSlider::valueChanged, this, [this](int value) {
        // Example: a drag to 12,480 ticks gives 12.48, which rounds to 12 and is kept within
        // 1...250, so the slider is pulled back to 12,000 ticks.
        const double snapped = std::clamp(std::round(static_cast<double>(value) / ticksPerMillion),
                                          ConsoleTexts::budgetSliderMinimum, ConsoleTexts::budgetSliderMaximum);
        const int snappedTicks = static_cast<int>(snapped) * ticksPerMillion;
        if (value != snappedTicks) {
            // Blocked so the corrective setValue does not run this handler a second time.
            const QSignalBlocker quiet(this);
            setValue(snappedTicks);
        }
        if (snapped == lastReported_) return;
        lastReported_ = snapped;
        emit millionsChosen(snapped);
    });
}

void BudgetSlider::setMillions(double millions) {
    const QSignalBlocker quiet(this);
    const double ticks =
        std::clamp(millions, ConsoleTexts::budgetSliderMinimum, ConsoleTexts::budgetSliderMaximum) * ticksPerMillion;
    // A NaN budget stays NaN through the clamp and the multiplication, so it lands on the minimum
    // position instead.
    setValue(std::isfinite(ticks) ? static_cast<int>(std::lround(ticks)) : minimum());
    lastReported_ = millions;
}

double BudgetSlider::millions() const { return static_cast<double>(value()) / ticksPerMillion; }

}  // namespace halvorn
