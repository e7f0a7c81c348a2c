#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

#include "UserDefaults.h"

namespace halvorn {

// The one owner of the user defaults while the program runs. It reads their whole document once,
// at its start, and from then on holds it in memory: reads are answered from there, and a change
// alters only its own key there and saves the whole document. So two changes can never put back
// each other's stale copy, and a file damaged or replaced behind the program's back costs nothing
// that was stored before: the next save writes every key again.
//
// In the background (the running program) saves happen on a thread of its own, one after another,
// so a burst of changes (a slider being dragged) never waits for the disk: of the changes made
// while a save is under way, the next save writes them all at once. Otherwise (tests, tools) each
// change is saved before the call returns. Whoever uses it must leave the defaults to it until it
// is gone.
class SettingsWriter {
public:
    enum class Mode { immediate, background };

    SettingsWriter(UserDefaults& defaults, Mode mode);
    // Saves whatever is still pending, then stops.
    ~SettingsWriter();
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    std::optional<nlohmann::json> value(std::string_view key) const;
    std::optional<std::string> string(std::string_view key) const;

    // Return at once in the background; the document is saved soon after. A failed save is not
    // retried; the next change saves the whole document again.
    void setValue(std::string_view key, nlohmann::json value);
    void removeValue(std::string_view key);

    // Returns once every change made so far is saved (or its save has failed).
    void flush();

private:
    void changed(std::unique_lock<std::mutex>& lock);
    void run();

    UserDefaults& defaults_;
    const Mode mode_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    nlohmann::json document_;
    uint64_t changes_ = 0;  // counts every change
    uint64_t saved_ = 0;    // the count the last finished save included
    bool stopping_ = false;
    std::thread thread_;  // last: starts once everything it uses exists
};

}  // namespace halvorn
