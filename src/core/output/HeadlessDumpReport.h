#pragma once

#include "model/QuotaSnapshot.h"
#include "model/SystemMetrics.h"

namespace halvorn {

// The document the headless mode prints.
struct HeadlessDumpReport {
    QuotaSnapshot quotaSnapshot;
    SystemMetrics systemMetrics;
};

}  // namespace halvorn
