#include "Scheduler.h"

#include <QTimer>

namespace halvorn {

namespace {

// The timer itself is left to fire; a cancelled call just finds its flag down. That keeps a call
// safe to cancel or replace from anywhere, even from inside another scheduled call.
class FlaggedCall final : public ScheduledCall {
public:
    explicit FlaggedCall(std::shared_ptr<bool> live) : live_(std::move(live)) {}
    ~FlaggedCall() override { *live_ = false; }

private:
    std::shared_ptr<bool> live_;
};

class EventLoopScheduler final : public Scheduler {
public:
    std::unique_ptr<ScheduledCall> after(std::chrono::milliseconds delay, std::function<void()> call) override {
        auto live = std::make_shared<bool>(true);
        QTimer::singleShot(delay, Qt::PreciseTimer, [live, call = std::move(call)] {
            if (*live) call();
        });
        return std::make_unique<FlaggedCall>(live);
    }
};

}  // namespace

std::unique_ptr<Scheduler> Scheduler::makeEventLoopScheduler() { return std::make_unique<EventLoopScheduler>(); }

}  // namespace halvorn
