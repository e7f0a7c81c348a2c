/*
 * Runs one batch of a task on the calling thread plus a pool of threads that start as batches need
 * them. run publishes the task pointer, the batch's worker count and a new generation under the
 * mutex, wakes every pool thread and runs worker 0 itself. It then waits until each pool thread
 * has counted itself out of running_. Pool threads sleep in loop until the generation changes or
 * stopping_ is set, and the destructor sets stopping_ and joins them all.
 */
#include "ScanWorkers.h"

#include <algorithm>

namespace halvorn {

ScanParallelism ScanParallelism::forThisMachine() {
    ScanParallelism parallelism;
    // hardware_concurrency may report 0, which the clamp turns into 1.
    parallelism.workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    return parallelism;
}

ScanWorkers::~ScanWorkers() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) thread.join();
}

void ScanWorkers::run(size_t workers, const std::function<void(size_t)>& task) {
    if (workers <= 1) {
        task(0);
        return;
    }
    {
        std::unique_lock lock(mutex_);
        // A thread that cannot be started leaves the batch to those that could.
        try {
            while (threads_.size() + 1 < workers) {
                const size_t worker = threads_.size() + 1;
                threads_.emplace_back([this, worker] { loop(worker); });
            }
        } catch (...) {
        }
        task_ = &task;
        // If starting threads failed, the batch shrinks to the threads that exist: asking for 6
        // with 3 threads gives 4 workers.
        taskWorkers_ = std::min(workers, threads_.size() + 1);
        // Every pool thread wakes on the new generation, so all of them must report back,
        // including those past taskWorkers_.
        running_ = threads_.size();
        ++generation_;
    }
    wake_.notify_all();
    task(0);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return running_ == 0; });
    task_ = nullptr;
}

void ScanWorkers::loop(size_t worker) {
    uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
        // Threads beyond this batch's count only report back.
        if (worker < taskWorkers_) {
            const auto* task = task_;
            // The lock is released during the call so the other workers can run at the same time.
            lock.unlock();
            (*task)(worker);
            lock.lock();
        }
        if (--running_ == 0) done_.notify_one();
    }
}

}  // namespace halvorn
