#include "SettingsWriter.h"

namespace halvorn {

SettingsWriter::SettingsWriter(UserDefaults& defaults) : defaults_(defaults), thread_([this] { run(); }) {}

SettingsWriter::~SettingsWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void SettingsWriter::write(std::string key, nlohmann::json value) {
    {
        const std::lock_guard lock(mutex_);
        pending_[std::move(key)] = std::move(value);
    }
    changed_.notify_all();
}

void SettingsWriter::flush() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return pending_.empty() && !writing_; });
}

void SettingsWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !pending_.empty() || stopping_; });
        // Pending values are written before stopping: nothing given is lost at exit.
        if (pending_.empty()) return;
        std::map<std::string, nlohmann::json> batch;
        batch.swap(pending_);
        writing_ = true;
        lock.unlock();
        // A failed write is not retried; the next change writes the whole value again.
        for (const auto& [key, value] : batch) defaults_.setValue(key, value);
        lock.lock();
        writing_ = false;
        changed_.notify_all();
    }
}

}  // namespace halvorn
