#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "DirectoryWatcher.h"
#include "ImageFilePicker.h"
#include "LoginItemService.h"
#include "ManagerTab.h"
#include "PendingChanges.h"
#include "RunningAppsTracker.h"
#include "Scheduler.h"
#include "SerialExecutor.h"
#include "SettingsStore.h"
#include "UserDefaults.h"
#include "Workspace.h"
#include "json/SettingsDocument.h"
#include "model/ConversationRecord.h"
#include "model/QuotaSettings.h"
#include "model/QuotaSnapshot.h"
#include "model/SystemMetrics.h"
#include "quota/QuotaTracker.h"

namespace halvorn {

// Everything the store and its collaborators drive, so tests can hand them fakes.
struct AppStateStoreParts {
    std::function<std::vector<ConversationRecord>()> scanAll;  // runs on scanExecutor
    // Rescans only what the watch reported, giving what scanAll would (runs on scanExecutor).
    // Without it every refresh is a full scan.
    std::function<RecordChanges(const TranscriptChanges&)> scanChanged;
    std::function<SystemMetrics()> sample;  // runs on sampleExecutor
    std::unique_ptr<SerialExecutor> scanExecutor;
    std::unique_ptr<SerialExecutor> sampleExecutor;
    std::unique_ptr<Scheduler> scheduler;
    std::unique_ptr<DirectoryWatcher> directoryWatcher;
    std::filesystem::path brainDirectory;
    std::unique_ptr<UserDefaults> userDefaults;         // for the settings store
    std::unique_ptr<Workspace> workspace;               // for the running applications
    std::unique_ptr<LoginItemService> loginItems;       // for the settings store
    std::unique_ptr<ImageFilePicker> imagePicker;       // for the settings store
    std::filesystem::path applicationSupportDirectory;  // the custom icon goes in "Halvorn" inside it
    std::function<Instant()> clock = Instant::now;
    // Where the store tells the user's log what they may want to act on; a warning of the
    // "halvorn.store" category when absent.
    std::function<void(const std::string&)> log;
    // Settings are then written on a thread of their own; otherwise before each call returns.
    bool saveSettingsInBackground = false;
};

// The model of the interactive program. It lives on the main thread, drives the scanner and the
// resource monitor, watches the data directory and decides when a new snapshot is published. Its
// two collaborators hold the rest: the settings store (the user's choices and the defaults file)
// and the running applications. Surfaces read them and call their actions.
//
// Every observable property has its own change signal. Assigning a value equal to the current
// one notifies nobody.
class AppStateStore : public QObject {
    Q_OBJECT

public:
    explicit AppStateStore(AppStateStoreParts parts, QObject* parent = nullptr);
    ~AppStateStore() override;

    SettingsStore& settingsStore() { return settingsStore_; }
    const SettingsStore& settingsStore() const { return settingsStore_; }
    RunningAppsTracker& applications() { return applications_; }
    const RunningAppsTracker& applications() const { return applications_; }
    // The settings the loop and the figures follow: the settings store's current value.
    const QuotaSettings& settings() const { return settingsStore_.settings(); }

    // Observable state.
    // The published snapshot, with the time to the limit worked out in the same pass.
    const QuotaSnapshot& snapshot() const { return snapshot_; }
    const SystemMetrics& systemMetrics() const { return systemMetrics_; }
    const std::vector<ConversationRecord>& lastRecords() const { return lastRecords_; }
    const std::optional<Instant>& lastUpdatedAt() const { return lastUpdatedAt_; }
    bool isRefreshing() const { return isRefreshing_; }
    ChartScope selectedScope() const { return selectedScope_; }
    void setSelectedScope(ChartScope scope);
    ManagerTab selectedManagerTab() const { return selectedManagerTab_; }
    void setSelectedManagerTab(ManagerTab tab);

    // Derived.
    const TokenTotals& currentScopeTotals() const;
    const std::vector<TimeBucket>& currentScopeBuckets() const;

    // Not observed: called after anything that changes what the status item or the capsule shows
    // (before `renderStateChanged` is emitted, which any other surface may follow).
    std::function<void()> onRenderStateChanged;

    // Lifecycle.
    void startIfNeeded();
    void syncMonitoringLifecycle();
    void startMonitoring();
    void stopMonitoring();
    bool isMonitoringActive() const { return isMonitoringActive_; }
    int64_t tickCounter() const { return tickCounter_; }
    // Whether a change the watch reported still waits for its rescan (inspection, for tests).
    bool isRescanPending() const { return debounceTask_ || refreshAfterCurrent_ || !pendingChanges_.empty(); }

    // Refresh. Each completes later on the main thread; `done` runs when it has (also when a quota
    // refresh is dropped because one is already running).
    void refreshAll(std::function<void()> done = {});
    void refreshSystemMetrics(std::function<void()> done = {});
    void refreshQuota(std::function<void()> done = {});
    void recomputeFromCache(Instant now, bool force);

signals:
    void snapshotChanged();
    void systemMetricsChanged();
    void lastRecordsChanged();
    void lastUpdatedAtChanged();
    void isRefreshingChanged();
    void selectedScopeChanged();
    void selectedManagerTabChanged();
    // After anything that changes what the status picture or the capsule shows.
    void renderStateChanged();

private:
    void settingsAssigned();
    void notifyRenderStateChanged();

    void setSnapshot(QuotaSnapshot value);
    void setSystemMetrics(const SystemMetrics& value);
    void setLastRecords(std::vector<ConversationRecord> value);
    void setLastUpdatedAt(std::optional<Instant> value);
    void setIsRefreshing(bool value);

    void scheduleLoopPass(uint64_t generation);
    void runLoopPass(uint64_t generation);
    void attachDirectoryWatcher();
    void directoryChanged(const DirectoryChange& change);
    bool watchFollowsEveryTranscript() const;
    void noteWatchCoverage();
    void scheduleDebouncedRefresh();
    void followWrites();
    enum class HoldOn { no, yes };
    bool drainHeldChanges(HoldOn holdOn);  // whether the held watch had changes
    void refreshChanges();
    void scanFinished(RecordChanges records, const std::function<void()>& done);
    void paceSafetyScans(double scanSeconds);

    // First: the collaborators outlive the loop's parts, and the settings (flushed when they go)
    // outlive everything that may still change them.
    SettingsStore settingsStore_;
    RunningAppsTracker applications_;
    AppStateStoreParts parts_;

    QuotaSnapshot snapshot_ = QuotaSnapshot::empty();
    SystemMetrics systemMetrics_ = SystemMetrics::empty();
    std::vector<ConversationRecord> lastRecords_;
    QuotaTracker quota_;  // the snapshot of lastRecords_, at the cost of what changed in them
    std::optional<Instant> lastUpdatedAt_;
    bool isRefreshing_ = false;
    ChartScope selectedScope_ = ChartScope::fiveHours;
    ManagerTab selectedManagerTab_ = ManagerTab::overview;

    std::unique_ptr<DirectoryWatch> directorySource_;
    std::unique_ptr<ScheduledCall> debounceTask_;
    // The latest a burst's refresh may come, and the next round while writes go on without pause.
    std::unique_ptr<ScheduledCall> debounceLimitTask_;
    std::unique_ptr<ScheduledCall> timerTask_;
    bool isMonitoringActive_ = false;
    uint64_t loopGeneration_ = 0;                   // bumped on every stop, so an old loop pass ends itself
    Instant lastSnapshotCommitAt_{-63113904000.0};  // the distant past: the first computation publishes
    int64_t tickCounter_ = 0;

    // Following the watch: what it reported since the last scan started, how long the loop has
    // gone since the last full scan, and whether a refresh the watch asked for waits for the one
    // under way.
    PendingChanges pendingChanges_;
    std::chrono::milliseconds sinceFullScan_{0};
    std::chrono::milliseconds safetyScanInterval_{60000};  // paced by what the last full scan took
    std::chrono::milliseconds loopInterval_{0};
    bool refreshAfterCurrent_ = false;
    bool watchLimitLogged_ = false;
    bool drainingWatch_ = false;   // the held watch is handing over what waited
    bool heardWhileHeld_ = false;  // and it had something
};

}  // namespace halvorn
