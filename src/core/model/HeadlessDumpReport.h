#pragma once

#include "QuotaSnapshot.h"
#include "SystemMetrics.h"

namespace halvorn {

// The document the headless mode prints.
struct HeadlessDumpReport {
    QuotaSnapshot quotaSnapshot;
    SystemMetrics systemMetrics;
};

}  // namespace halvorn
