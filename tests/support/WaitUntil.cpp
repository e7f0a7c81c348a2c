/*
 * Polls a condition while running a local Qt event loop for 10 ms at a time, so timers, queued
 * signals and socket events are processed between checks. The condition is tested before the
 * clock, so a wait can run about 10 ms past `limit`.
 */
#include "WaitUntil.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace halvorn::testing {

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limit.count()) return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

}  // namespace halvorn::testing
