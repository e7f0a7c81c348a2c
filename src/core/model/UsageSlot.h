#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "Instant.h"
#include "StepUsage.h"

namespace halvorn {

// What the steps of one conversation stamped within one five-minute slot of the clock consumed:
// the grain at which history too old to keep step by step is kept, so the sums of any day or
// month and the busiest five hours of any day stay known while the steps themselves are let go.
// Slots start at whole multiples of five minutes since the Unix epoch, so every local day (time
// zones are offset from UTC by whole quarter hours) is made of whole slots.
struct UsageSlot {
    static constexpr double seconds = 300;

    int64_t index = 0;  // the slot's start is index * 300 Unix seconds
    int64_t steps = 0;
    int64_t inputTokens = 0;  // new input
    int64_t outputTokens = 0;
    int64_t cacheReadTokens = 0;
    Instant firstTimestamp;  // the earliest and latest step in the slot
    Instant lastTimestamp;

    int64_t actualTokens() const { return saturatingAdd(inputTokens, outputTokens); }
    Instant start() const { return Instant::fromUnixSeconds(static_cast<double>(index) * seconds); }
    void add(const StepUsage& step);

    // The slot of `instant`; nothing for one that is not finite or lies beyond any calendar.
    static std::optional<int64_t> indexOf(Instant instant) {
        const double slot = std::floor(instant.unixSeconds() / seconds);
        if (!(std::abs(slot) < 1e15)) return std::nullopt;
        return static_cast<int64_t>(slot);
    }

    bool operator==(const UsageSlot&) const = default;
};

inline void UsageSlot::add(const StepUsage& step) {
    if (steps == 0) {
        firstTimestamp = step.timestamp;
        lastTimestamp = step.timestamp;
    } else {
        if (step.timestamp < firstTimestamp) firstTimestamp = step.timestamp;
        if (lastTimestamp < step.timestamp) lastTimestamp = step.timestamp;
    }
    steps = saturatingAdd(steps, 1);
    inputTokens = saturatingAdd(inputTokens, step.inputTokens);
    outputTokens = saturatingAdd(outputTokens, step.outputTokens);
    cacheReadTokens = saturatingAdd(cacheReadTokens, step.cacheReadTokens);
}

}  // namespace halvorn
