/*
 * Fakes for the store's services, each driven by the test. ManualScheduler keeps calls on a
 * virtual clock, and their handles cancel them through a shared flag. ManualExecutor queues jobs
 * until `runAll`. FakeDirectoryWatcher hands out watches that share state with it, so `fire`
 * reaches every live watch, and a held one queues changes until released. The login-item and
 * image-picker fakes record calls and answer with fields the test sets.
 */
#pragma once

#include <algorithm>
#include <deque>
#include <map>
#include <vector>

#include <QPointer>

#include "DirectoryWatcher.h"
#include "ImageFilePicker.h"
#include "LoginItemService.h"
#include "Scheduler.h"
#include "SerialExecutor.h"

namespace halvorn::testing {

// Time that moves only when the test says so.
class ManualScheduler final : public Scheduler {
public:
    std::unique_ptr<ScheduledCall> after(std::chrono::milliseconds delay, std::function<void()> call) override {
        // The entry and its handle share this flag, so destroying the handle cancels the call.
        auto live = std::make_shared<bool>(true);
        // The sequence number breaks ties between equal due times in scheduling order.
        pending_.push_back({now_ + delay, next_++, live, std::move(call)});
        return std::make_unique<Handle>(live);
    }

    // Runs every call that falls due, in time order, including calls scheduled meanwhile.
    void advance(std::chrono::milliseconds by) {
        // `until` is fixed at the start. If a call due at 30 schedules after(50) during
        // advance(100) from 0, that call is due at 80 and also runs now; after(80) would be due at
        // 110 and wait.
        const auto until = now_ + by;
        for (;;) {
            // Cancelled entries are dropped every round, including any that the last call just
            // cancelled.
            std::erase_if(pending_, [](const Entry& e) { return !*e.live; });
            auto due = std::min_element(pending_.begin(), pending_.end(), [](const Entry& a, const Entry& b) {
                return a.at != b.at ? a.at < b.at : a.sequence < b.sequence;
            });
            if (due == pending_.end() || due->at > until) break;
            // Copied and erased before the call runs, because the call may schedule more and
            // invalidate the iterator.
            Entry entry = *due;
            pending_.erase(due);
            // The clock stands at the entry's due time, so a call that schedules again measures
            // from its own time.
            now_ = entry.at;
            if (*entry.live) entry.call();
        }
        // The clock reaches `until` even when nothing was due.
        now_ = until;
    }

    size_t livePending() const {
        return static_cast<size_t>(
            std::count_if(pending_.begin(), pending_.end(), [](const Entry& e) { return *e.live; }));
    }

private:
    struct Handle final : ScheduledCall {
        explicit Handle(std::shared_ptr<bool> live) : live(std::move(live)) {}
        // Only marks the call cancelled; the entry leaves pending_ at the next advance.
        ~Handle() override { *live = false; }
        std::shared_ptr<bool> live;
    };
    struct Entry {
        std::chrono::milliseconds at;
        uint64_t sequence;
        std::shared_ptr<bool> live;
        std::function<void()> call;
    };
    std::chrono::milliseconds now_{0};
    uint64_t next_ = 0;
    std::vector<Entry> pending_;
};

// Jobs wait until the test runs them, so a test can look at the store while one is under way.
class ManualExecutor final : public SerialExecutor {
public:
    // `submitted` counts every submission, run or not.
    void submit(std::function<void()> work, QObject* context, std::function<void()> done) override {
        jobs_.push_back({std::move(work), context, std::move(done)});
        ++submitted;
    }
    // Runs queued jobs (and jobs they queue) until none is left.
    void runAll() {
        // Jobs that work or done callbacks submit are run in the same call, first in first out.
        while (!jobs_.empty()) {
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            job.work();
            // The done callback is skipped when the context object has been destroyed, since
            // QPointer then reads null.
            if (job.context) job.done();
        }
    }
    size_t pending() const { return jobs_.size(); }
    int submitted = 0;

private:
    struct Job {
        std::function<void()> work;
        QPointer<QObject> context;
        std::function<void()> done;
    };
    std::deque<Job> jobs_;
};

// Watches that report what the test says. They cover the data directory alone unless the test
// sets `coverage`, which every live watch reads. With `canHold`, a held watch keeps what the test
// fires until it is released, as the inotify watch does.
class FakeDirectoryWatcher final : public DirectoryWatcher {
public:
    std::unique_ptr<DirectoryWatch> watch(const std::filesystem::path&,
                                          std::function<void(const DirectoryChange&)> onChange) override {
        // With `directoryExists` false no watch is made, and the caller gets nullptr.
        if (!directoryExists) return nullptr;
        auto state = std::make_shared<State>();
        state->onChange = std::move(onChange);
        state->canHold = canHold;
        watches.push_back(state);
        // Every watch shares one Coverage object, so changing *coverage later changes what all of
        // them report.
        return std::make_unique<Watch>(state, coverage);
    }
    void fire(const DirectoryChange& change = {}) {
        for (auto& w : watches) {
            // The fake keeps each watch's state after the watch is destroyed; dead ones are
            // skipped.
            if (!w->live) continue;
            if (w->held) {
                w->waiting.push_back(change);
            } else {
                w->onChange(change);
            }
        }
    }
    void fireTranscript(const std::string& conversation) {
        fire(DirectoryChange{DirectoryChange::Kind::transcript, conversation});
    }
    size_t liveWatches() const {
        return static_cast<size_t>(
            std::count_if(watches.begin(), watches.end(), [](const auto& w) { return w->live; }));
    }
    bool anyHeld() const {
        return std::any_of(watches.begin(), watches.end(), [](const auto& w) { return w->live && w->held; });
    }
    int releases() const {
        int sum = 0;
        for (const auto& w : watches) sum += w->releases;
        return sum;
    }
    bool directoryExists = true;
    bool canHold = false;
    std::shared_ptr<DirectoryWatch::Coverage> coverage =
        std::make_shared<DirectoryWatch::Coverage>(DirectoryWatch::Coverage::directoryOnly);

private:
    struct State {
        bool live = true;
        bool canHold = false;
        bool held = false;
        int releases = 0;  // of a held watch
        std::vector<DirectoryChange> waiting;
        std::function<void(const DirectoryChange&)> onChange;
    };
    struct Watch final : DirectoryWatch {
        Watch(std::shared_ptr<State> state, std::shared_ptr<Coverage> coverage)
            : state(std::move(state)), shared(std::move(coverage)) {}
        ~Watch() override { state->live = false; }
        Coverage coverage() const override { return *shared; }
        // Holding takes effect only if `canHold` was set when the watch was made.
        void hold() override { state->held = state->canHold; }
        void release() override {
            // Counts only releases of a watch that was actually held.
            if (state->held) ++state->releases;
            state->held = false;
            deliver();
        }
        void takeHeld() override {
            hold();
            deliver();
        }
        void deliver() {
            std::vector<DirectoryChange> waiting;
            // Swapped out before delivery, so changes queued by the callbacks wait for the next
            // delivery instead of growing this loop.
            waiting.swap(state->waiting);
            for (const DirectoryChange& change : waiting) state->onChange(change);
        }
        std::shared_ptr<State> state;
        std::shared_ptr<Coverage> shared;
    };
    std::vector<std::shared_ptr<State>> watches;
};

class FakeLoginItems final : public LoginItemService {
public:
    bool registerItem() override {
        // A refusal returns false and leaves `enabled` unchanged.
        if (refuse) return false;
        enabled = true;
        return true;
    }
    bool unregisterItem() override {
        if (refuse) return false;
        enabled = false;
        return true;
    }
    bool isEnabled() const override { return enabled; }
    bool enabled = false;
    bool refuse = false;
};

class FakeImagePicker final : public ImageFilePicker {
public:
    std::optional<std::string> pickImageFile(const std::string& title, const std::string& message) override {
        lastTitle = title;
        lastMessage = message;
        // Records the arguments and returns `answer`; nullopt stands for no file chosen.
        return answer;
    }
    std::optional<std::string> answer;
    std::string lastTitle;
    std::string lastMessage;
};

}  // namespace halvorn::testing
