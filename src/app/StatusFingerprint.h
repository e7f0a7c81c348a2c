#pragma once

#include <string>
#include <vector>

#include "RunningAppItem.h"
#include "model/QuotaSettings.h"
#include "model/QuotaSnapshot.h"
#include "model/SystemMetrics.h"

namespace halvorn {

// Everything the status image shows, at the precision it shows it, as one short string: the
// image is redrawn only when this changes. Applications count by process id and focus only, so
// a new icon or name alone does not redraw.
std::string renderFingerprint(const QuotaSettings& settings, const QuotaSnapshot& snapshot,
                              const SystemMetrics& metrics, const std::vector<RunningAppItem>& apps);

}  // namespace halvorn
