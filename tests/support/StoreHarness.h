#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "AppStateStore.h"
#include "StoreFakes.h"
#include "TemporaryDirectory.h"
#include "fake/FakeWorkspace.h"
#include "fake/InMemoryUserDefaults.h"

namespace halvorn::testing {

// The store on fakes. Scans return `records`, samples return `metrics`, the clock reads `now`; the
// scanner and the monitor run only when the test lets them (`finishWork`), and time moves only when
// it says so (`time->advance`). Replace any part in `parts` before `build()`; the typed pointers
// then no longer point at what the store uses.
class StoreHarness {
public:
    StoreHarness();
    ~StoreHarness();

    std::vector<ConversationRecord> records;
    SystemMetrics metrics = SystemMetrics::make(Instant{780000000}, 0.25, 1, 2);
    Instant now{780000000};
    int scans = 0;
    int samples = 0;

    ManualExecutor* scanQueue = nullptr;
    ManualExecutor* sampleQueue = nullptr;
    ManualScheduler* time = nullptr;
    FakeDirectoryWatcher* directory = nullptr;
    InMemoryUserDefaults* userDefaults = nullptr;
    FakeWorkspace* workspace = nullptr;
    FakeLoginItems* login = nullptr;
    FakeImagePicker* imagePicker = nullptr;
    TemporaryDirectory applicationSupport;

    AppStateStoreParts parts;
    std::unique_ptr<AppStateStore> store;

    // Builds the store from `parts`; once they are used, a later call starts from fresh fakes.
    AppStateStore& build();
    // Drops the store and makes fresh fakes, for a test that prepares them again before `build()`.
    void resetParts();
    // Lets the scanner and the monitor finish whatever they were asked to do.
    void finishWork();
    // Samples and scans once, as at launch, and lets the fakes and the event loop finish.
    void refresh();
};

}  // namespace halvorn::testing
