/*
 * Tests the event-loop scheduler's handles: a call replaced or dropped through its ScheduledCall
 * handle must never run, and no timer it started may still fire. TimerEventCounter watches the
 * timer events of the whole application, so a test can tell a call that was stopped from one whose
 * timer fired and was ignored. pumpEventsFor runs the loop for a fixed span when there is no event
 * to wait for.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include "Scheduler.h"
#include "WaitUntil.h"

namespace halvorn {
namespace {

using namespace std::chrono_literals;

// Counts the timer events the event loop delivers to any object but `ignored` while it lives.
class TimerEventCounter final : public QObject {
public:
    // Installed on the application instance, so timer events for every object pass through it.
    explicit TimerEventCounter(const QObject* ignored) : ignored_(ignored) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~TimerEventCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Timer && watched != ignored_) ++count;
        // Hands the event on (the base returns false), so counting never changes what the loop
        // delivers.
        return QObject::eventFilter(watched, event);
    }

private:
    const QObject* ignored_;
};

void pumpEventsFor(std::chrono::milliseconds span) {
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

// The 50 handles are assigned in turn, and each assignment drops the previous handle, so only call
// 49 runs. A count of 1 shows the 49 dropped timers were stopped, not left to fire. The 30-second
// limit timer only ends a hung loop and is left out of the count.
TEST(EventLoopSchedulerTest, AReplacedCallNeitherRunsNorWakesTheLoop) {
    auto scheduler = Scheduler::makeEventLoopScheduler();
    std::vector<int> ran;
    std::unique_ptr<ScheduledCall> pending;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(30s);
    TimerEventCounter counter(&limit);
    // A debounce: each new call replaces the one before it; the last ends the loop.
    for (int i = 0; i < 50; ++i) {
        pending = scheduler->after(30ms, [&ran, &loop, i] {
            ran.push_back(i);
            loop.quit();
        });
    }
    loop.exec();
    EXPECT_EQ(ran, (std::vector<int>{49}));
    EXPECT_EQ(counter.count, 1);
}

TEST(EventLoopSchedulerTest, ACallMayCancelItselfOrScheduleAnotherFromInside) {
    auto scheduler = Scheduler::makeEventLoopScheduler();
    std::unique_ptr<ScheduledCall> first;
    std::unique_ptr<ScheduledCall> second;
    std::vector<std::string> ran;
    // Resetting first inside its own call destroys the handle of the running call; the second
    // call, scheduled afterwards from there, must still run.
    first = scheduler->after(0ms, [&] {
        ran.push_back("first");
        first.reset();  // its own handle, while it runs
        second = scheduler->after(0ms, [&] { ran.push_back("second"); });
    });
    ASSERT_TRUE(testing::waitUntil([&] { return ran.size() == 2; }));
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

TEST(EventLoopSchedulerTest, TheHandleOfACallThatRanCancelsNoLaterCall) {
    auto scheduler = Scheduler::makeEventLoopScheduler();
    int firstRuns = 0;
    int laterRuns = 0;
    auto done = scheduler->after(0ms, [&] { ++firstRuns; });
    ASSERT_TRUE(testing::waitUntil([&] { return firstRuns == 1; }));
    // The event loop may hand the finished call's timer id to the next timer.
    auto later = scheduler->after(10ms, [&] { ++laterRuns; });
    // Dropping the finished call's handle after the new timer has started must not cancel the new
    // one, even if it was given the same timer id.
    done.reset();
    ASSERT_TRUE(testing::waitUntil([&] { return laterRuns == 1; }));
}

TEST(EventLoopSchedulerTest, AHandleMayOutliveItsScheduler) {
    auto scheduler = Scheduler::makeEventLoopScheduler();
    bool ran = false;
    auto call = scheduler->after(0ms, [&] { ran = true; });
    // The scheduler is destroyed first. Dropping the handle afterwards must still work, and the 20
    // ms pump shows the cancelled call never ran.
    scheduler.reset();
    call.reset();
    pumpEventsFor(20ms);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace halvorn
