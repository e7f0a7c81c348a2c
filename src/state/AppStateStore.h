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
#include "PanelTextColor.h"
#include "RunningAppItem.h"
#include "Scheduler.h"
#include "SerialExecutor.h"
#include "SettingsWriter.h"
#include "UserDefaults.h"
#include "Workspace.h"
#include "json/SettingsDocument.h"
#include "model/ConversationRecord.h"
#include "model/QuotaSettings.h"
#include "model/QuotaSnapshot.h"
#include "model/SystemMetrics.h"

namespace halvorn {

// Everything the store drives, so tests can hand it fakes.
struct AppStateStoreParts {
    std::function<std::vector<ConversationRecord>()> scanAll;  // runs on scanExecutor
    std::function<SystemMetrics()> sample;                     // runs on sampleExecutor
    std::unique_ptr<SerialExecutor> scanExecutor;
    std::unique_ptr<SerialExecutor> sampleExecutor;
    std::unique_ptr<Scheduler> scheduler;
    std::unique_ptr<DirectoryWatcher> directoryWatcher;
    std::filesystem::path brainDirectory;
    std::unique_ptr<UserDefaults> userDefaults;
    std::unique_ptr<Workspace> workspace;
    std::unique_ptr<LoginItemService> loginItems;
    std::unique_ptr<ImageFilePicker> imagePicker;
    std::filesystem::path applicationSupportDirectory;  // the custom icon goes in "Halvorn" inside it
    std::function<Instant()> clock = Instant::now;
    // Settings are then written on a thread of their own (newest value wins); otherwise at once.
    bool saveSettingsInBackground = false;
};

// The one model of the interactive program. It lives on the main thread, drives the scanner and
// the resource monitor, watches the data directory, decides when a new snapshot is published,
// owns the settings and keeps the running applications. Surfaces read it and call its actions.
//
// Every observable property has its own change signal. Assigning a value equal to the current
// one notifies nobody, except for runningApps, which notifies on every assignment.
class AppStateStore : public QObject {
    Q_OBJECT

public:
    explicit AppStateStore(AppStateStoreParts parts, QObject* parent = nullptr);
    ~AppStateStore() override;

    // The process-wide store with the real parts, made on first use on the main thread.
    static AppStateStore& shared();

    // Observable state.
    // The published snapshot, with the time to the limit worked out in the same pass.
    const QuotaSnapshot& snapshot() const { return snapshot_; }
    const SystemMetrics& systemMetrics() const { return systemMetrics_; }
    const std::vector<RunningAppItem>& runningApps() const { return runningApps_; }
    const std::vector<ConversationRecord>& lastRecords() const { return lastRecords_; }
    const std::optional<Instant>& lastUpdatedAt() const { return lastUpdatedAt_; }
    bool isRefreshing() const { return isRefreshing_; }
    ChartScope selectedScope() const { return selectedScope_; }
    void setSelectedScope(ChartScope scope);
    ManagerTab selectedManagerTab() const { return selectedManagerTab_; }
    void setSelectedManagerTab(ManagerTab tab);
    const std::optional<std::string>& launchAtLoginStatusNote() const { return launchAtLoginStatusNote_; }
    const QuotaSettings& settings() const { return settings_; }
    // Saves, recomputes and publishes, re-checks monitoring and re-renders, even for an equal value.
    void setSettings(const QuotaSettings& settings);
    // Returns once every settings value saved so far is in the user defaults.
    void flushSettings();

    // The texts' colour in the status picture, stored under panelTextColorKey.
    PanelTextColor panelTextColor() const;
    void setPanelTextColor(PanelTextColor value);

    // Whether the quota alerts (desktop notifications when the quota runs low, is used up or is
    // back) are sent, stored under quotaAlertsKey; on unless the user turned them off.
    bool quotaAlertsEnabled() const;
    void setQuotaAlertsEnabled(bool enabled);

    // Derived.
    const TokenTotals& currentScopeTotals() const;
    const std::vector<TimeBucket>& currentScopeBuckets() const;
    std::vector<RunningAppItem> visibleBarApps() const;
    bool launchAtLoginEnabled() const;

    // Not observed: called after anything that changes what the status item or the capsule shows
    // (before `renderStateChanged` is emitted, which any other surface may follow), and to bring
    // up the console.
    std::function<void()> onRenderStateChanged;
    std::function<void()> onOpenManagerRequested;

    // Lifecycle.
    void startIfNeeded();
    void syncMonitoringLifecycle();
    void startMonitoring();
    void stopMonitoring();
    bool isMonitoringActive() const { return isMonitoringActive_; }
    int64_t tickCounter() const { return tickCounter_; }

    // Refresh. Each completes later on the main thread; `done` runs when it has (also when a quota
    // refresh is dropped because one is already running).
    void refreshAll(std::function<void()> done = {});
    void refreshSystemMetrics(std::function<void()> done = {});
    void refreshQuota(std::function<void()> done = {});
    void recomputeFromCache(Instant now, bool force);

    // User actions.
    void setStatusBarEnabled(bool enabled);
    void disableAllAndRestoreSystemState();
    void syncRemainingPercentage(double percent);
    void clearSyncCalibration();
    // Why the chosen image could not be imported, in words for the user; nothing once it is in
    // place or when the user cancelled.
    std::optional<std::string> pickAndImportCustomIcon();
    void resetCustomIcon();
    void setLaunchAtLogin(bool enabled);

    // Single numbers kept in the user defaults beside the settings (the capsule's corner). A value
    // is present when the key holds anything; it reads as 0 when that is not a number. Writes
    // report whether they were stored.
    bool hasPreference(std::string_view key) const;
    double preferenceDouble(std::string_view key) const;
    bool setPreferenceDouble(std::string_view key, double value);
    bool removePreference(std::string_view key);

    // Running applications.
    void refreshRunningApps();
    void activateApp(const RunningAppItem& item);

    static constexpr std::string_view settingsKey = settingsDefaultsKey;
    static constexpr const char* panelTextColorKey = "com.morvanta.halvorn.panelTextColor";
    static constexpr const char* quotaAlertsKey = "com.morvanta.halvorn.quotaAlerts";
    static constexpr const char* launchAtLoginFailureNote = "请先将 Halvorn.app 移至「应用程序」目录后再开启自启";

signals:
    void snapshotChanged();
    void systemMetricsChanged();
    void runningAppsChanged();
    void lastRecordsChanged();
    void lastUpdatedAtChanged();
    void isRefreshingChanged();
    void selectedScopeChanged();
    void selectedManagerTabChanged();
    void launchAtLoginStatusNoteChanged();
    void settingsChanged();
    // After anything that changes what the status picture or the capsule shows.
    void renderStateChanged();
    void panelTextColorChanged();
    void quotaAlertsEnabledChanged();

private:
    void loadSettings();
    void saveSettings();
    void notifyRenderStateChanged();

    void setSnapshot(const QuotaSnapshot& value);
    void setSystemMetrics(const SystemMetrics& value);
    void setRunningApps(std::vector<RunningAppItem> value);
    void setLastRecords(std::vector<ConversationRecord> value);
    void setLastUpdatedAt(std::optional<Instant> value);
    void setIsRefreshing(bool value);
    void setLaunchAtLoginStatusNote(std::optional<std::string> value);

    void scheduleLoopPass(uint64_t generation);
    void runLoopPass(uint64_t generation);
    void attachDirectoryWatcher();
    void scheduleDebouncedRefresh();

    void setupWorkspaceObservers();
    void handleWorkspaceEvent(std::optional<int32_t> pid, bool isActivation);

    AppStateStoreParts parts_;

    QuotaSnapshot snapshot_ = QuotaSnapshot::empty();
    SystemMetrics systemMetrics_ = SystemMetrics::empty();
    std::vector<RunningAppItem> runningApps_;
    std::vector<ConversationRecord> lastRecords_;
    std::optional<Instant> lastUpdatedAt_;
    bool isRefreshing_ = false;
    ChartScope selectedScope_ = ChartScope::fiveHours;
    ManagerTab selectedManagerTab_ = ManagerTab::overview;
    std::optional<std::string> launchAtLoginStatusNote_;
    QuotaSettings settings_;

    std::vector<int32_t> mruPIDs_;
    std::unique_ptr<DirectoryWatch> directorySource_;
    std::unique_ptr<ScheduledCall> debounceTask_;
    std::unique_ptr<ScheduledCall> timerTask_;
    bool isMonitoringActive_ = false;
    uint64_t loopGeneration_ = 0;                   // bumped on every stop, so an old loop pass ends itself
    Instant lastSnapshotCommitAt_{-63113904000.0};  // the distant past: the first computation publishes
    int64_t tickCounter_ = 0;
    std::unique_ptr<SettingsWriter> settingsWriter_;  // after parts_: gone, and flushed, before the defaults
};

}  // namespace halvorn
