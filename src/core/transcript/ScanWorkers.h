#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace halvorn {

// How a scan spreads its reading over threads: at most `workers` threads read (the scanning
// thread is one of them), and only when the scan has at least `minimumBytes` or `minimumFiles`
// to read, so the frequent small rescans stay on the scanning thread alone.
struct ScanParallelism {
    size_t workers = 1;
    uint64_t minimumBytes = uint64_t{2} << 20;
    size_t minimumFiles = 64;

    // One worker per core the machine reports, at least one and at most eight: reading is bound
    // by memory bandwidth well before that, and each worker keeps its own buffers.
    static ScanParallelism forThisMachine();

    bool operator==(const ScanParallelism&) const = default;
};

// Threads that run one batch at a time together with the calling thread. The threads start on
// the first batch that needs them and are joined when the pool is destroyed.
class ScanWorkers {
public:
    ScanWorkers() = default;
    ~ScanWorkers();
    ScanWorkers(const ScanWorkers&) = delete;
    ScanWorkers& operator=(const ScanWorkers&) = delete;

    // Runs task(0) on the calling thread and task(1) ... task(workers - 1) on the pool's threads,
    // and returns when every call has returned. `task` must not throw.
    void run(size_t workers, const std::function<void(size_t worker)>& task);

    size_t threadCount() const { return threads_.size(); }

private:
    void loop(size_t worker);

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(size_t)>* task_ = nullptr;
    size_t taskWorkers_ = 0;   // workers taking part in the batch under way
    uint64_t generation_ = 0;  // batches started
    size_t running_ = 0;       // pool threads still in the batch under way
    bool stopping_ = false;
};

}  // namespace halvorn
