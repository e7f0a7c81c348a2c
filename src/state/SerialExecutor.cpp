#include "SerialExecutor.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

namespace halvorn {

namespace {

// One worker thread and a queue. Going away never waits for the job under way (a first scan of a
// large history can take minutes, and quitting must not): the queue is dropped, the worker is let
// go to finish that job on its own, and no completion is delivered any more. The job keeps alive
// whatever it captured.
class ThreadExecutor final : public SerialExecutor {
public:
    ThreadExecutor() : state_(std::make_shared<State>()) {
        std::thread([state = state_] { work(state); }).detach();
    }

    ~ThreadExecutor() override {
        {
            std::lock_guard lock(state_->mutex);
            state_->stopping = true;
            state_->jobs.clear();
        }
        state_->wake.notify_all();
    }

    void submit(std::function<void()> work, QObject* context, std::function<void()> done) override {
        {
            std::lock_guard lock(state_->mutex);
            state_->jobs.push_back({std::move(work), QPointer<QObject>(context), std::move(done)});
        }
        state_->wake.notify_one();
    }

private:
    struct Job {
        std::function<void()> work;
        QPointer<QObject> context;
        std::function<void()> done;
    };
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<Job> jobs;
        bool stopping = false;
    };

    static void work(const std::shared_ptr<State>& shared) {
        State& state = *shared;
        for (;;) {
            Job job;
            {
                std::unique_lock lock(state.mutex);
                state.wake.wait(lock, [&] { return state.stopping || !state.jobs.empty(); });
                if (state.stopping) return;
                job = std::move(state.jobs.front());
                state.jobs.pop_front();
            }
            job.work();
            // Delivered on the main thread, where contexts live, and dropped there if the context
            // or the executor went in the meantime. The context is only looked at there.
            QCoreApplication* application = QCoreApplication::instance();
            if (!application) continue;
            QMetaObject::invokeMethod(
                application,
                [shared, context = std::move(job.context), done = std::move(job.done)] {
                    {
                        std::lock_guard lock(shared->mutex);
                        if (shared->stopping) return;
                    }
                    if (context) done();
                },
                Qt::QueuedConnection);
        }
    }

    std::shared_ptr<State> state_;
};

}  // namespace

std::unique_ptr<SerialExecutor> SerialExecutor::makeThreadExecutor() { return std::make_unique<ThreadExecutor>(); }

}  // namespace halvorn
