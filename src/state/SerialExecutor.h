#pragma once

#include <functional>
#include <memory>

#include <QObject>

namespace halvorn {

// Runs jobs one at a time away from the main thread and hands each completion back to the main
// thread, so the main thread stays free while the scanner or the monitor works.
class SerialExecutor {
public:
    virtual ~SerialExecutor() = default;

    // `work` runs on the executor; `done` runs afterwards on the main thread, where `context`
    // lives, and not at all when `context` or the executor is gone by then.
    virtual void submit(std::function<void()> work, QObject* context, std::function<void()> done) = 0;

    // A real one-thread executor. Destroying it never waits for the job under way.
    static std::unique_ptr<SerialExecutor> makeThreadExecutor();
};

// Typed convenience: runs `work` on the executor and passes its result to `done` on the main thread.
template <typename Result>
void submitFor(SerialExecutor& executor, std::function<Result()> work, QObject* context,
               std::function<void(Result)> done) {
    auto result = std::make_shared<Result>();
    executor.submit([result, work = std::move(work)] { *result = work(); }, context,
                    [result, done = std::move(done)] { done(std::move(*result)); });
}

}  // namespace halvorn
