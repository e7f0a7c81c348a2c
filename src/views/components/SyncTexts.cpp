/*
 * Turns StatusFigures' numbers into the slider's starting value and the percent label text with a
 * trailing "%".
 */
#include "components/SyncTexts.h"

#include "model/StatusFigures.h"

namespace halvorn::SyncTexts {

double seedPercent(double remainingRatio) {
    return static_cast<double>(StatusFigures::syncSeedPercent(remainingRatio));
}

QString percentText(double percent) {
    return QString::number(StatusFigures::wholePercent(percent)) + QStringLiteral("%");
}

}  // namespace halvorn::SyncTexts
