/*
 * Keeps an in-memory copy of the defaults document, guarded by a mutex, and serves reads from it.
 * Each change bumps a counter; in immediate mode the caller writes the whole document before
 * returning, and in background mode a thread writes the latest snapshot and records which change
 * it covers. flush waits until the saved count reaches the change count, and destruction lets the
 * thread save what is outstanding first.
 */
#include "SettingsWriter.h"

namespace halvorn {

SettingsWriter::SettingsWriter(UserDefaults& defaults, Mode mode) : defaults_(defaults), mode_(mode) {
    // Being the one writer, it may clear away what a killed save of an earlier run left.
    defaults_.removeLeftovers();
    document_ = defaults_.document();
    // A missing or non-object document becomes an empty object so lookups and assignments work.
    if (!document_.is_object()) document_ = nlohmann::json::object();
    if (mode_ == Mode::background) thread_ = std::thread([this] { run(); });
}

SettingsWriter::~SettingsWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Joining waits for run to save any pending changes before the defaults go away.
    if (thread_.joinable()) thread_.join();
}

std::optional<nlohmann::json> SettingsWriter::value(std::string_view key) const {
    const std::lock_guard lock(mutex_);
    const auto it = document_.find(key);
    if (it == document_.end()) return std::nullopt;
    return *it;
}

std::optional<std::string> SettingsWriter::string(std::string_view key) const {
    auto stored = value(key);
    if (!stored || !stored->is_string()) return std::nullopt;
    return stored->get<std::string>();
}

void SettingsWriter::setValue(std::string_view key, nlohmann::json value) {
    std::unique_lock lock(mutex_);
    document_[std::string(key)] = std::move(value);
    changed(lock);
}

void SettingsWriter::removeValue(std::string_view key) {
    std::unique_lock lock(mutex_);
    // Removing an absent key writes nothing.
    if (document_.erase(std::string(key)) == 0) return;
    changed(lock);
}

void SettingsWriter::changed(std::unique_lock<std::mutex>& lock) {
    ++changes_;
    if (mode_ == Mode::background) {
        wake_.notify_all();
        return;
    }
    // The snapshot is taken under the lock and written without it, so reads are not held up by the
    // save.
    const nlohmann::json copy = document_;
    saved_ = changes_;
    lock.unlock();
    defaults_.replaceDocument(copy);
}

void SettingsWriter::flush() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return saved_ == changes_; });
}

void SettingsWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return saved_ != changes_ || stopping_; });
        // Changes are saved before stopping: nothing given is lost at exit.
        if (saved_ == changes_) return;
        const nlohmann::json copy = document_;
        // Changes made during the write leave saved_ below changes_ and cause another pass; five
        // quick changes may be saved in one or two writes.
        const uint64_t including = changes_;
        lock.unlock();
        defaults_.replaceDocument(copy);
        lock.lock();
        saved_ = including;
        wake_.notify_all();
    }
}

}  // namespace halvorn
