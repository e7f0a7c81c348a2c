#pragma once

#include <memory>
#include <string>
#include <vector>

#include "StoreHarness.h"
#include "json/SettingsDocument.h"

namespace halvorn::testing {

// Counts the documents the store saves.
class CountingUserDefaults final : public UserDefaults {
public:
    nlohmann::json document() const override { return inner.document(); }
    bool replaceDocument(const nlohmann::json& document) override {
        ++writes;
        return inner.replaceDocument(document);
    }

    InMemoryUserDefaults inner;
    int writes = 0;
};

// A login item service that logs each request and can refuse registering.
class LoggingLoginItems final : public LoginItemService {
public:
    bool registerItem() override {
        calls.push_back("register");
        if (refuseRegister) return false;
        enabled = true;
        return true;
    }
    bool unregisterItem() override {
        calls.push_back("unregister");
        enabled = false;
        return true;
    }
    bool isEnabled() const override { return enabled; }

    std::vector<std::string> calls;
    bool enabled = false;
    bool refuseRegister = false;
};

// The store on fakes for the console: stored settings chosen by the test, saves counted, login
// item requests logged.
struct ConsoleFixture {
    StoreHarness harness;
    QuotaSettings initialSettings;
    CountingUserDefaults* defaults = nullptr;
    LoggingLoginItems* login = nullptr;
    std::unique_ptr<AppStateStore>& store = harness.store;
    Instant& now = harness.now;
    // What the workspace reports when the store is built.
    std::vector<RunningApplication> applications;
    std::optional<int32_t> frontmost;

    // One conversation with one step `ageSeconds` old.
    void addConversation(std::string title, int64_t input, int64_t cacheRead, int64_t output, double ageSeconds) {
        ConversationRecord record{
            "c" + std::to_string(harness.records.size()), std::move(title), "Auto", now - ageSeconds, {}};
        record.steps.push_back({0, now - ageSeconds, input, cacheRead, output, "Auto"});
        harness.records.push_back(std::move(record));
    }

    AppStateStore& build() {
        auto userDefaults = std::make_unique<CountingUserDefaults>();
        userDefaults->inner.values[std::string(SettingsStore::settingsKey)] = encodeSettingsDocument(initialSettings);
        defaults = userDefaults.get();
        harness.parts.userDefaults = std::move(userDefaults);
        auto loginItems = std::make_unique<LoggingLoginItems>();
        login = loginItems.get();
        harness.parts.loginItems = std::move(loginItems);
        harness.workspace->applications = applications;
        harness.workspace->frontmost = frontmost;
        return harness.build();
    }

    void refresh() { harness.refresh(); }

    // Starts over with fresh fakes, no records and the default settings.
    void restart() {
        harness.resetParts();
        harness.records.clear();
        applications.clear();
        frontmost.reset();
        initialSettings = QuotaSettings{};
    }
};

}  // namespace halvorn::testing
