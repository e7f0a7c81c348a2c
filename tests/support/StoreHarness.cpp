/*
 * Assembles an AppStateStore on fakes. `resetParts` makes fresh fakes, keeps raw pointers to them
 * and moves their ownership into `parts`. `build` hands `parts` to the store and nulls any pointer
 * whose part the test replaced. `finishWork` drains both executors, and `refresh` runs one
 * `refreshAll` through them and the event loop.
 */
#include "StoreHarness.h"

#include <QCoreApplication>

namespace halvorn::testing {

StoreHarness::StoreHarness() { resetParts(); }

StoreHarness::~StoreHarness() = default;

void StoreHarness::resetParts() {
    // The store goes first, before the pointers that name its fakes are overwritten.
    store.reset();
    parts = AppStateStoreParts{};
    // These lambdas capture the harness and return `records` and `metrics` as they are at each
    // call, so a test may change them between scans.
    parts.scanAll = [this] {
        ++scans;
        return records;
    };
    parts.sample = [this] {
        ++samples;
        return metrics;
    };
    auto scanExecutor = std::make_unique<ManualExecutor>();
    auto sampleExecutor = std::make_unique<ManualExecutor>();
    auto scheduler = std::make_unique<ManualScheduler>();
    auto watcher = std::make_unique<FakeDirectoryWatcher>();
    auto defaults = std::make_unique<InMemoryUserDefaults>();
    auto fakeWorkspace = std::make_unique<FakeWorkspace>();
    auto loginItems = std::make_unique<FakeLoginItems>();
    auto picker = std::make_unique<FakeImagePicker>();
    // Pointers are taken before the moves; moving a unique_ptr leaves the object where it is.
    scanQueue = scanExecutor.get();
    sampleQueue = sampleExecutor.get();
    time = scheduler.get();
    directory = watcher.get();
    userDefaults = defaults.get();
    workspace = fakeWorkspace.get();
    login = loginItems.get();
    imagePicker = picker.get();
    parts.scanExecutor = std::move(scanExecutor);
    parts.sampleExecutor = std::move(sampleExecutor);
    parts.scheduler = std::move(scheduler);
    parts.directoryWatcher = std::move(watcher);
    parts.userDefaults = std::move(defaults);
    parts.workspace = std::move(fakeWorkspace);
    parts.loginItems = std::move(loginItems);
    parts.imagePicker = std::move(picker);
    parts.applicationSupportDirectory = applicationSupport.path();
    parts.brainDirectory = "/nonexistent";
    // The store's clock reads `now` at every call, so a test moves time by assigning it.
    parts.clock = [this] { return now; };
}

AppStateStore& StoreHarness::build() {
    // When `parts` no longer holds a scan executor, as after an earlier build used it, fresh fakes
    // are made first, which also drops the current store.
    if (!parts.scanExecutor) resetParts();
    // A part the test replaced is no longer the fake its pointer names.
    const auto keep = [](auto*& fake, const auto& part) {
        // A pointer is kept only while the part still holds that same object.
        if (part.get() != fake) fake = nullptr;
    };
    keep(scanQueue, parts.scanExecutor);
    keep(sampleQueue, parts.sampleExecutor);
    keep(time, parts.scheduler);
    keep(directory, parts.directoryWatcher);
    keep(userDefaults, parts.userDefaults);
    keep(workspace, parts.workspace);
    keep(login, parts.loginItems);
    keep(imagePicker, parts.imagePicker);
    store = std::make_unique<AppStateStore>(std::move(parts));
    return *store;
}

void StoreHarness::finishWork() {
    const auto pending = [this] {
        return (scanQueue ? scanQueue->pending() : 0) + (sampleQueue ? sampleQueue->pending() : 0);
    };
    // Jobs on one queue can submit to the other, so both are drained, samples first, until neither
    // has work left.
    while (pending() > 0) {
        if (sampleQueue) sampleQueue->runAll();
        if (scanQueue) scanQueue->runAll();
    }
}

void StoreHarness::refresh() {
    store->refreshAll();
    finishWork();
    // Delivers queued events and signals that the finished jobs left behind.
    QCoreApplication::processEvents();
}

}  // namespace halvorn::testing
