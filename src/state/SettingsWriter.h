#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "UserDefaults.h"

namespace halvorn {

// Writes user-defaults values on a thread of its own, so a burst of settings changes (a slider
// being dragged) never waits for the disk. Writes are serial; of the values given for one key
// while a write is under way only the newest is written next, and each write replaces the stored
// value whole (the defaults' own guarantee), so the file never holds a mix of two versions.
// Whoever uses it must leave the defaults to it until it is gone.
class SettingsWriter {
public:
    explicit SettingsWriter(UserDefaults& defaults);
    // Writes whatever is still pending, then stops.
    ~SettingsWriter();
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    // Returns at once; the value is stored soon after.
    void write(std::string key, nlohmann::json value);
    // Returns once every value given so far is stored (or its write has failed).
    void flush();

private:
    void run();

    UserDefaults& defaults_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, nlohmann::json> pending_;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread thread_;  // last: starts once everything it uses exists
};

}  // namespace halvorn
