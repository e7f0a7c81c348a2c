#pragma once

#include <vector>

#include <QImage>
#include <QPalette>

#include "RunningAppItem.h"
#include "model/DisplayFigures.h"
#include "model/QuotaSettings.h"
#include "statusimage/StatusImageInputs.h"
#include "statusimage/StatusImageLayout.h"

namespace halvorn {

// The menu-bar picture: main icon, quota text, CPU/memory, separator and the bar's applications,
// 22 points high and as wide as its content, drawn at `devicePixelRatio` (2 unless a caller asks
// for another scale). A pure function of its inputs and the palette; call it again when the
// palette changes.
QImage renderCompositeStatusImage(const StatusImageInputs& inputs, const QPalette& palette,
                                  double devicePixelRatio = 2.0);
QImage renderCompositeStatusImage(const StatusImageInputs& inputs);
// The same, with the inputs made first from the settings, the snapshot's and the sample's figures
// and the applications already chosen for the bar.
QImage renderCompositeStatusImage(const QuotaSettings& settings, const QuotaSnapshot& snapshot,
                                  const SystemMetrics& metrics, const std::vector<RunningAppItem>& apps);
QImage renderCompositeStatusImage(const QuotaSettings& settings, const QuotaSnapshot& snapshot,
                                  const SystemMetrics& metrics, const std::vector<RunningAppItem>& apps,
                                  const QPalette& palette);

// Measures the texts and works out the layout the image is drawn with.
StatusImageLayout measureStatusImage(const StatusImageInputs& inputs);

}  // namespace halvorn
