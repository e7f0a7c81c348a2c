#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "AppStateStore.h"
#include "fake/FakeWorkspace.h"
#include "fake/InMemoryUserDefaults.h"
#include "state/StoreFakes.h"

namespace halvorn::testing {

// A store on fakes whose snapshot comes from records the test chooses, computed the real way.
struct PopoverFixture {
    Instant now{760000000};
    std::vector<ConversationRecord> records;
    SystemMetrics metrics = SystemMetrics::make(Instant{760000000}, 0.42, 6ull << 30, 16ull << 30);
    std::vector<RunningApplication> applications;
    std::optional<int32_t> frontmost;

    FakeWorkspace* workspace = nullptr;
    ManualExecutor* scanQueue = nullptr;
    ManualExecutor* sampleQueue = nullptr;
    std::unique_ptr<AppStateStore> store;

    static RunningApplication application(int32_t pid, std::string name, QColor color) {
        RunningApplication app;
        app.processIdentifier = pid;
        app.bundleIdentifier = "app" + std::to_string(pid);
        app.localizedName = std::move(name);
        app.icon = QImage(32, 32, QImage::Format_ARGB32_Premultiplied);
        app.icon.fill(color);
        return app;
    }

    // A conversation with one step per entry of `actual`, the newest `ageSeconds` old; each step
    // has a quarter of its tokens as output and three times its input read from the cache.
    void addConversation(std::vector<int64_t> actual, double ageSeconds) {
        ConversationRecord record{"c" + std::to_string(records.size()), "title", "Auto", now - ageSeconds, {}};
        for (size_t i = 0; i < actual.size(); ++i) {
            const int64_t output = actual[i] / 4;
            const int64_t input = actual[i] - output;
            record.steps.push_back({static_cast<int64_t>(i),
                                    now - ageSeconds - 60.0 * static_cast<double>(actual.size() - 1 - i), input,
                                    3 * input, output, "Auto"});
        }
        records.push_back(std::move(record));
    }

    AppStateStore& build() {
        AppStateStoreParts parts;
        parts.scanAll = [this] { return records; };
        parts.sample = [this] { return metrics; };
        auto scan = std::make_unique<ManualExecutor>();
        auto sample = std::make_unique<ManualExecutor>();
        scanQueue = scan.get();
        sampleQueue = sample.get();
        parts.scanExecutor = std::move(scan);
        parts.sampleExecutor = std::move(sample);
        parts.scheduler = std::make_unique<ManualScheduler>();
        parts.userDefaults = std::make_unique<InMemoryUserDefaults>();
        auto fake = std::make_unique<FakeWorkspace>();
        workspace = fake.get();
        workspace->applications = applications;
        workspace->frontmost = frontmost;
        workspace->ownPid = 1;
        parts.workspace = std::move(fake);
        parts.brainDirectory = "/nonexistent";
        parts.clock = [this] { return now; };
        store = std::make_unique<AppStateStore>(std::move(parts));
        return *store;
    }

    // Samples and scans once, as at launch, and lets the fakes finish.
    void refresh() {
        store->refreshAll();
        while (scanQueue->pending() + sampleQueue->pending() > 0) {
            sampleQueue->runAll();
            scanQueue->runAll();
        }
        QCoreApplication::processEvents();
    }
};

}  // namespace halvorn::testing
