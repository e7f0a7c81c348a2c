/*
 * Builds an AppStateStore for console tests out of fakes: the test fills `records` and
 * `initialSettings`, calls build() once, then refresh() to run one launch-time sample and scan.
 * build() hands each fake to the store and keeps raw pointers (`defaults`, `login`, `scanQueue`,
 * `sampleQueue`) so the test can inspect them; they stay valid only while `store` lives. The scan,
 * sample and clock callbacks capture `this`, so the fixture must not be moved or copied after
 * build().
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "AppStateStore.h"
#include "fake/FakeWorkspace.h"
#include "fake/InMemoryUserDefaults.h"
#include "model/SettingsDocument.h"
#include "state/StoreFakes.h"

namespace halvorn::testing {

// Counts the settings documents the store saves.
class CountingUserDefaults final : public UserDefaults {
public:
    // Reads and removals go straight to `inner` uncounted; only setValue increments `writes`, and
    // it counts the attempt even when `inner` returns false.
    std::optional<nlohmann::json> value(std::string_view key) const override { return inner.value(key); }
    bool setValue(std::string_view key, const nlohmann::json& value) override {
        ++writes;
        return inner.setValue(key, value);
    }
    bool removeValue(std::string_view key) override { return inner.removeValue(key); }

    InMemoryUserDefaults inner;
    int writes = 0;
};

// A login item service that logs each request and can refuse registering.
class LoggingLoginItems final : public LoginItemService {
public:
    // The request is logged before the refusal check, so a refused register still appears in
    // `calls` and leaves `enabled` as it was.
    bool registerItem() override {
        calls.push_back("register");
        if (refuseRegister) return false;
        enabled = true;
        return true;
    }
    // Unregistering never fails and always clears `enabled`.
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

// A store on fakes for the console, whose snapshot comes from records the test chooses.
struct ConsoleFixture {
    // Fixed instant that both the step timestamps and the store's clock use, so ages in a test are
    // exact whatever the wall time.
    Instant now{760000000};
    std::vector<ConversationRecord> records;
    QuotaSettings initialSettings;
    CountingUserDefaults* defaults = nullptr;
    LoggingLoginItems* login = nullptr;
    ManualExecutor* scanQueue = nullptr;
    ManualExecutor* sampleQueue = nullptr;
    std::unique_ptr<AppStateStore> store;

    // One conversation with one step `ageSeconds` old.
    void addConversation(std::string title, int64_t input, int64_t cacheRead, int64_t output, double ageSeconds) {
        // Ids come from the count before the push: the third call gives "c2". The record and its
        // single step, index 0, share the same time.
        ConversationRecord record{"c" + std::to_string(records.size()), std::move(title), "Auto", now - ageSeconds, {}};
        record.steps.push_back({0, now - ageSeconds, input, cacheRead, output, "Auto"});
        records.push_back(std::move(record));
    }

    AppStateStore& build() {
        AppStateStoreParts parts;
        // Returns a copy of `records` when the scan task runs, so records added after build() but
        // before refresh() are still seen.
        parts.scanAll = [this] { return records; };
        // Constant sample: 0.2 CPU, 4 GiB used of 16 GiB (a shift by 30 is one GiB).
        parts.sample = [this] { return SystemMetrics::make(now, 0.2, 4ull << 30, 16ull << 30); };
        auto scan = std::make_unique<ManualExecutor>();
        auto sample = std::make_unique<ManualExecutor>();
        scanQueue = scan.get();
        sampleQueue = sample.get();
        parts.scanExecutor = std::move(scan);
        parts.sampleExecutor = std::move(sample);
        parts.scheduler = std::make_unique<ManualScheduler>();
        auto userDefaults = std::make_unique<CountingUserDefaults>();
        // Written straight into `inner.values` under the store's key, so the seeded document does
        // not count in `writes`; `initialSettings` must be set before build().
        userDefaults->inner.values[AppStateStore::settingsKey] = encodeSettingsDocument(initialSettings);
        defaults = userDefaults.get();
        parts.userDefaults = std::move(userDefaults);
        auto loginItems = std::make_unique<LoggingLoginItems>();
        login = loginItems.get();
        parts.loginItems = std::move(loginItems);
        auto workspace = std::make_unique<FakeWorkspace>();
        workspace->ownPid = 1;
        parts.workspace = std::move(workspace);
        parts.brainDirectory = "/nonexistent";
        parts.clock = [this] { return now; };
        store = std::make_unique<AppStateStore>(std::move(parts));
        return *store;
    }

    // Samples and scans once, as at launch, and lets the fakes finish.
    void refresh() {
        store->refreshAll();
        // Repeats until neither queue reports pending work, so tasks that one run posts onto
        // either queue are also run.
        while (scanQueue->pending() + sampleQueue->pending() > 0) {
            sampleQueue->runAll();
            scanQueue->runAll();
        }
        // Then delivers queued Qt events, so anything the store posted to the event loop takes
        // effect before the test reads it.
        QCoreApplication::processEvents();
    }
};

}  // namespace halvorn::testing
