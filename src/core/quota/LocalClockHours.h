#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "model/Instant.h"

namespace halvorn {

// The local clock hour of instants within one span of about a day, without a calendar call per
// instant: the UTC offsets in effect over the span are read once, and the hour of an instant is
// then plain arithmetic. On a day whose clocks go back, both passes through the repeated hour
// read as that hour; on one whose clocks go forward, the skipped hour is never read.
class LocalClockHours {
public:
    LocalClockHours(Instant from, Instant to);

    // 0...23. Instants before `from` or after `to` use the nearest offset read.
    int hourOf(Instant instant) const {
        const double unix = instant.unixSeconds();
        size_t index = count_ - 1;
        while (index > 0 && unix < offsets_[index].unixStart) --index;
        const double localHours = std::floor((unix + static_cast<double>(offsets_[index].offsetSeconds)) / 3600);
        if (!std::isfinite(localHours)) return 0;
        return static_cast<int>(localHours - 24 * std::floor(localHours / 24));
    }

private:
    struct OffsetSince {
        double unixStart;  // the offset holds from this instant on
        int64_t offsetSeconds;
    };

    void append(double unixStart, int64_t offsetSeconds);

    // A day has a handful of offset changes at the very most; more are ignored.
    std::array<OffsetSince, 8> offsets_{};
    size_t count_ = 0;
};

}  // namespace halvorn
