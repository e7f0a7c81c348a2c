/*
 * Tests the thread executor. Jobs run one at a time, in submission order, on a worker thread. Each
 * completion is delivered on the main thread through the context object's event loop. Destroying
 * the executor must return at once, leave the running job to finish, drop queued jobs and deliver
 * no further completions.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <QObject>

#include "SerialExecutor.h"
#include "WaitUntil.h"

namespace halvorn {
namespace {

using namespace std::chrono_literals;

TEST(SerialExecutorTest, RunsJobsInOrderOffTheMainThreadAndCompletesOnIt) {
    QObject context;
    auto executor = SerialExecutor::makeThreadExecutor();
    const auto mainThread = std::this_thread::get_id();
    std::vector<int> worked;
    std::vector<int> completed;
    // Atomic because the worker writes it. worked stays a plain vector because only the worker
    // writes it and it is read only once all three completions have arrived.
    std::atomic<bool> offMain = true;
    for (int i = 0; i < 3; ++i) {
        executor->submit(
            [&, i] {
                if (std::this_thread::get_id() == mainThread) offMain = false;
                worked.push_back(i);
            },
            &context,
            [&, i] {
                EXPECT_EQ(std::this_thread::get_id(), mainThread);
                completed.push_back(i);
            });
    }
    ASSERT_TRUE(testing::waitUntil([&] { return completed.size() == 3; }));
    EXPECT_TRUE(offMain);
    EXPECT_EQ(worked, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(completed, (std::vector<int>{0, 1, 2}));
}

// Quitting while a long scan runs: the executor goes at once, the job under way finishes on its
// own, nothing queued behind it runs, and no completion arrives afterwards.
TEST(SerialExecutorTest, GoingAwayNeverWaitsForTheJobUnderWay) {
    QObject context;
    auto executor = SerialExecutor::makeThreadExecutor();
    std::promise<void> release;
    // Shared, so the job captures its own copy of the future; the job blocks on it until the test
    // calls set_value.
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> started = false;
    std::atomic<bool> finished = false;
    std::atomic<bool> queuedRan = false;
    bool completed = false;
    executor->submit(
        [&, released] {
            started = true;
            released.wait();
            finished = true;
        },
        &context, [&] { completed = true; });
    executor->submit([&] { queuedRan = true; }, &context, [&] { completed = true; });
    ASSERT_TRUE(testing::waitUntil([&] { return started.load(); }));

    const auto before = std::chrono::steady_clock::now();
    // The first job is still blocked on released, so returning within 5 s with finished still
    // false shows destruction did not wait for it.
    executor.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s) << "destruction waited for the job";
    EXPECT_FALSE(finished);

    release.set_value();
    ASSERT_TRUE(testing::waitUntil([&] { return finished.load(); }));
    // The condition is always false, so this pumps events for the full 200 ms and gives a late
    // completion its chance to arrive.
    testing::waitUntil([] { return false; }, 200ms);  // let a stray completion arrive, if any
    EXPECT_FALSE(completed);
    EXPECT_FALSE(queuedRan);
}

}  // namespace
}  // namespace halvorn
