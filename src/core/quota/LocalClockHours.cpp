#include "LocalClockHours.h"

#include <algorithm>
#include <cmath>

#include "LocalCalendar.h"

namespace halvorn {

namespace {

int64_t offsetOr0(double unix) { return LocalCalendar::utcOffsetSeconds(Instant::fromUnixSeconds(unix)).value_or(0); }

}  // namespace

LocalClockHours::LocalClockHours(Instant from, Instant to) {
    const double start = std::floor(from.unixSeconds());
    const double end = std::floor(to.unixSeconds());
    if (!std::isfinite(start) || !std::isfinite(end)) {
        append(0, 0);
        return;
    }
    int64_t current = offsetOr0(start);
    append(-INFINITY, current);
    // Probing hourly finds every change, as offsets never change twice within an hour; a change
    // is then pinned to its second by bisection.
    double previousProbe = start;
    while (previousProbe < end) {
        const double probe = std::min(previousProbe + 3600, end);
        const int64_t probed = offsetOr0(probe);
        if (probed != current) {
            double low = previousProbe;  // still the old offset
            double high = probe;         // already the new one
            while (high - low > 1) {
                const double middle = std::floor((low + high) / 2);
                (offsetOr0(middle) == current ? low : high) = middle;
            }
            append(high, probed);
            current = probed;
        }
        previousProbe = probe;
    }
}

void LocalClockHours::append(double unixStart, int64_t offsetSeconds) {
    if (count_ < offsets_.size()) offsets_[count_++] = OffsetSince{unixStart, offsetSeconds};
}

}  // namespace halvorn
