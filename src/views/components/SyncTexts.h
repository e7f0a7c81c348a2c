#pragma once

#include <QString>

// The sync figures as the popover's editor and the console's sync row show them.
namespace halvorn::SyncTexts {

// Where the sync slider starts: the remaining percent, held to 1...100 so a spent quota does not
// offer 0.
double seedPercent(double remainingRatio);
QString percentText(double percent);  // "63%"

}  // namespace halvorn::SyncTexts
