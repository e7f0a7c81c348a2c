#pragma once

#include <cstdint>
#include <string>

#include "Instant.h"

namespace halvorn {

// One slice of a chart series; `id` is its index, 0 = oldest.
struct TimeBucket {
    int64_t id = 0;
    std::string label;
    Instant startDate;
    Instant endDate;
    int64_t actualTokens = 0;
    int64_t stepCount = 0;

    bool operator==(const TimeBucket&) const = default;
};

}  // namespace halvorn
