#pragma once

#include <chrono>

namespace halvorn {

// When the tray item tries its registration again after the watcher refused it, had no host for
// it, or the host dropped it: the first interval, then twice the one before, up to the longest,
// so a host that keeps failing is retried for ever without flooding the bus.
class RetrySchedule {
public:
    using Duration = std::chrono::milliseconds;
    static constexpr Duration defaultFirst = std::chrono::seconds(1);
    static constexpr Duration defaultLongest = std::chrono::seconds(60);

    // `first` is clamped to at least a millisecond and `longest` to at least `first`.
    explicit RetrySchedule(Duration first = defaultFirst, Duration longest = defaultLongest);

    // The wait before the next attempt; the one after is twice as long, up to the longest.
    Duration next();
    // The wait `next` gave last, or the first interval when it gave none since the last reset.
    Duration last() const { return last_; }
    // Back to the first interval: the registration was accepted and held.
    void reset();
    // How long an accepted registration must hold before the schedule starts afresh: a host that
    // drops the item soon after taking it keeps meeting longer waits.
    Duration settleTime() const { return longest_; }

    bool operator==(const RetrySchedule&) const = default;

private:
    Duration first_;
    Duration longest_;
    Duration coming_;
    Duration last_;
};

}  // namespace halvorn
