#include "Scheduler.h"

#include <cstdint>
#include <unordered_map>

#include <QObject>
#include <QTimerEvent>

namespace halvorn {

namespace {

// One object holds every pending call's timer. Cancelling kills the timer, so a call replaced
// many times a second (a debounce) costs no wake-up for each call it replaced, and no object of
// its own. A call is taken out of the table before it runs, so it may cancel or replace itself,
// or any other, from inside.
class TimerTable final : public QObject {
public:
    struct Entry {
        uint64_t serial = 0;
        std::function<void()> call;
    };

    // The serial tells this call from a later one Qt gives the same timer id.
    std::pair<int, uint64_t> start(std::chrono::milliseconds delay, std::function<void()> call) {
        const int id = startTimer(delay, Qt::PreciseTimer);
        if (id == 0) return {0, 0};
        const uint64_t serial = ++lastSerial_;
        calls_[id] = Entry{serial, std::move(call)};
        return {id, serial};
    }

    void cancel(int id, uint64_t serial) {
        const auto it = calls_.find(id);
        if (it == calls_.end() || it->second.serial != serial) return;
        calls_.erase(it);
        killTimer(id);
    }

protected:
    void timerEvent(QTimerEvent* event) override {
        const int id = event->timerId();
        const auto it = calls_.find(id);
        killTimer(id);
        if (it == calls_.end()) return;
        const std::function<void()> call = std::move(it->second.call);
        calls_.erase(it);
        call();
    }

private:
    std::unordered_map<int, Entry> calls_;
    uint64_t lastSerial_ = 0;
};

class TimerCall final : public ScheduledCall {
public:
    TimerCall(std::weak_ptr<TimerTable> table, int id, uint64_t serial)
        : table_(std::move(table)), id_(id), serial_(serial) {}
    ~TimerCall() override {
        if (const auto table = table_.lock()) table->cancel(id_, serial_);
    }

private:
    std::weak_ptr<TimerTable> table_;
    int id_;
    uint64_t serial_;
};

class EventLoopScheduler final : public Scheduler {
public:
    std::unique_ptr<ScheduledCall> after(std::chrono::milliseconds delay, std::function<void()> call) override {
        const auto [id, serial] = table_->start(delay, std::move(call));
        return std::make_unique<TimerCall>(table_, id, serial);
    }

private:
    std::shared_ptr<TimerTable> table_ = std::make_shared<TimerTable>();
};

}  // namespace

std::unique_ptr<Scheduler> Scheduler::makeEventLoopScheduler() { return std::make_unique<EventLoopScheduler>(); }

}  // namespace halvorn
