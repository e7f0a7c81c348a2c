#pragma once

#include <vector>

#include <QImage>
#include <QPalette>

#include "RunningAppItem.h"
#include "model/QuotaSettings.h"
#include "model/QuotaSnapshot.h"
#include "model/SystemMetrics.h"
#include "statusimage/StatusImageInputs.h"
#include "statusimage/StatusImageLayout.h"

namespace halvorn {

// The menu-bar picture: main icon, quota text, CPU/memory, separator and the bar's applications,
// 22 points high and as wide as its content, at device pixel ratio 2. A pure function of its
// inputs and the palette; call it again when the palette changes. `apps` are the applications
// already chosen for the bar.
QImage renderCompositeStatusImage(const QuotaSettings& settings, const QuotaSnapshot& snapshot,
                                  const SystemMetrics& metrics, const std::vector<RunningAppItem>& apps);
QImage renderCompositeStatusImage(const QuotaSettings& settings, const QuotaSnapshot& snapshot,
                                  const SystemMetrics& metrics, const std::vector<RunningAppItem>& apps,
                                  const QPalette& palette);
// The picture drawn from its inputs alone (the other forms build the inputs first).
QImage renderCompositeStatusImage(const StatusImageInputs& inputs, const QPalette& palette);
QImage renderCompositeStatusImage(const StatusImageInputs& inputs);

// The quota text as the bar shows it: "73%", "1.2M" or "73%·1.2M".
std::string formatQuotaText(const QuotaSnapshot& snapshot, QuotaBarFormat format);

// Measures the texts and works out the layout the image is drawn with.
StatusImageLayout measureStatusImage(const QuotaSettings& settings, const QuotaSnapshot& snapshot,
                                     const SystemMetrics& metrics, const std::vector<RunningAppItem>& apps);

}  // namespace halvorn
