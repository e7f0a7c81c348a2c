#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace halvorn {

// Cancelling a scheduled call, or dropping its handle, guarantees it will not run.
class ScheduledCall {
public:
    virtual ~ScheduledCall() = default;
};

// Delayed calls on the main thread, measured on a monotonic clock. Tests replace it with a
// manual one and move time by hand.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    [[nodiscard]] virtual std::unique_ptr<ScheduledCall> after(std::chrono::milliseconds delay,
                                                               std::function<void()> call) = 0;

    // Single-shot timers of the Qt event loop.
    static std::unique_ptr<Scheduler> makeEventLoopScheduler();
};

}  // namespace halvorn
