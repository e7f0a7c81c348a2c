#include "AppStateStore.h"

#include <algorithm>

#include "SnapshotCommitRule.h"
#include "quota/QuotaCalculator.h"

namespace halvorn {

namespace {

template <typename T>
bool assignIfChanged(T& field, T value) {
    if (field == value) {
        field = std::move(value);  // an equal value is still stored
        return false;
    }
    field = std::move(value);
    return true;
}

void call(const std::function<void()>& f) {
    if (f) f();
}

SettingsStoreParts settingsParts(AppStateStoreParts& parts) {
    SettingsStoreParts settings;
    settings.userDefaults = std::move(parts.userDefaults);
    settings.loginItems = std::move(parts.loginItems);
    settings.imagePicker = std::move(parts.imagePicker);
    settings.applicationSupportDirectory = parts.applicationSupportDirectory;
    settings.clock = parts.clock;
    settings.saveInBackground = parts.saveSettingsInBackground;
    return settings;
}

}  // namespace

AppStateStore::AppStateStore(AppStateStoreParts parts, QObject* parent)
    : QObject(parent),
      settingsStore_(settingsParts(parts)),
      applications_(std::move(parts.workspace), settingsStore_),
      parts_(std::move(parts)) {
    settingsStore_.onSettingsAssigned = [this] { settingsAssigned(); };
    connect(&settingsStore_, &SettingsStore::panelTextColorChanged, this, &AppStateStore::notifyRenderStateChanged);
    applications_.afterRunningAppsChanged = [this] { notifyRenderStateChanged(); };
}

AppStateStore::~AppStateStore() { stopMonitoring(); }

// --- observable state ------------------------------------------------------------------------

void AppStateStore::setSnapshot(const QuotaSnapshot& value) {
    if (assignIfChanged(snapshot_, value)) emit snapshotChanged();
}

void AppStateStore::setSystemMetrics(const SystemMetrics& value) {
    if (assignIfChanged(systemMetrics_, value)) emit systemMetricsChanged();
}

void AppStateStore::setLastRecords(std::vector<ConversationRecord> value) {
    if (assignIfChanged(lastRecords_, std::move(value))) emit lastRecordsChanged();
}

void AppStateStore::setLastUpdatedAt(std::optional<Instant> value) {
    if (assignIfChanged(lastUpdatedAt_, value)) emit lastUpdatedAtChanged();
}

void AppStateStore::setIsRefreshing(bool value) {
    if (assignIfChanged(isRefreshing_, value)) emit isRefreshingChanged();
}

void AppStateStore::setSelectedScope(ChartScope scope) {
    if (assignIfChanged(selectedScope_, scope)) emit selectedScopeChanged();
}

void AppStateStore::setSelectedManagerTab(ManagerTab tab) {
    if (assignIfChanged(selectedManagerTab_, tab)) emit selectedManagerTabChanged();
}

const TokenTotals& AppStateStore::currentScopeTotals() const {
    switch (selectedScope_) {
        case ChartScope::fiveHours: return snapshot_.totals5h;
        case ChartScope::today: return snapshot_.totalsToday;
        case ChartScope::sevenDays: return snapshot_.totals7d;
    }
    return snapshot_.totals5h;
}

const std::vector<TimeBucket>& AppStateStore::currentScopeBuckets() const {
    switch (selectedScope_) {
        case ChartScope::fiveHours: return snapshot_.buckets5h;
        case ChartScope::today: return snapshot_.bucketsToday;
        case ChartScope::sevenDays: return snapshot_.buckets7d;
    }
    return snapshot_.buckets5h;
}

void AppStateStore::settingsAssigned() {
    recomputeFromCache(parts_.clock(), true);
    syncMonitoringLifecycle();
    notifyRenderStateChanged();
}

void AppStateStore::notifyRenderStateChanged() {
    call(onRenderStateChanged);
    emit renderStateChanged();
}

// --- monitoring ------------------------------------------------------------------------------

void AppStateStore::startIfNeeded() {
    syncMonitoringLifecycle();
    // A main-thread task of its own, as any later refresh; it ends with the store.
    QMetaObject::invokeMethod(
        this, [this] { refreshAll(); }, Qt::QueuedConnection);
}

void AppStateStore::syncMonitoringLifecycle() {
    if (settings().isStatusBarEnabled || settings().showFloatingHUD) {
        if (!isMonitoringActive_) startMonitoring();
    } else if (isMonitoringActive_) {
        stopMonitoring();
    }
}

void AppStateStore::startMonitoring() {
    if (isMonitoringActive_) return;
    isMonitoringActive_ = true;
    attachDirectoryWatcher();
    scheduleLoopPass(loopGeneration_);
}

void AppStateStore::stopMonitoring() {
    ++loopGeneration_;
    timerTask_.reset();
    debounceTask_.reset();
    directorySource_.reset();
    isMonitoringActive_ = false;
}

void AppStateStore::scheduleLoopPass(uint64_t generation) {
    // Read afresh on every pass, so a changed setting takes effect at the next one.
    const int64_t interval = std::clamp<int64_t>(settings().resourceRefreshSeconds, 1, 15);
    timerTask_ =
        parts_.scheduler->after(std::chrono::seconds(interval), [this, generation] { runLoopPass(generation); });
}

void AppStateStore::runLoopPass(uint64_t generation) {
    if (generation != loopGeneration_) return;
    ++tickCounter_;
    auto afterSample = [this, generation] {
        if (generation != loopGeneration_) return;
        auto next = [this, generation] {
            if (generation == loopGeneration_) scheduleLoopPass(generation);
        };
        if (tickCounter_ % 2 == 0) {
            refreshQuota(next);
        } else {
            next();
        }
    };
    if (settings().isStatusBarEnabled || settings().showFloatingHUD) {
        refreshSystemMetrics(afterSample);
    } else {
        afterSample();
    }
}

void AppStateStore::attachDirectoryWatcher() {
    if (!parts_.directoryWatcher) return;
    // No watch while the directory is missing; the periodic scan still finds it once it exists.
    directorySource_ = parts_.directoryWatcher->watch(parts_.brainDirectory, [this] { scheduleDebouncedRefresh(); });
}

void AppStateStore::scheduleDebouncedRefresh() {
    debounceTask_ = parts_.scheduler->after(std::chrono::milliseconds(450), [this] { refreshQuota(); });
}

// --- refresh ---------------------------------------------------------------------------------

void AppStateStore::refreshAll(std::function<void()> done) {
    refreshSystemMetrics([this, done = std::move(done)]() mutable { refreshQuota(std::move(done)); });
}

void AppStateStore::refreshSystemMetrics(std::function<void()> done) {
    submitFor<SystemMetrics>(*parts_.sampleExecutor, parts_.sample, this,
                             [this, done = std::move(done)](SystemMetrics metrics) {
                                 setSystemMetrics(metrics);
                                 notifyRenderStateChanged();
                                 call(done);
                             });
}

void AppStateStore::refreshQuota(std::function<void()> done) {
    if (isRefreshing_) {
        call(done);  // dropped, not queued
        return;
    }
    setIsRefreshing(true);
    submitFor<std::vector<ConversationRecord>>(*parts_.scanExecutor, parts_.scanAll, this,
                                               [this, done = std::move(done)](std::vector<ConversationRecord> records) {
                                                   setLastRecords(std::move(records));
                                                   setLastUpdatedAt(parts_.clock());
                                                   recomputeFromCache(parts_.clock(), false);
                                                   setIsRefreshing(false);
                                                   call(done);
                                               });
}

void AppStateStore::recomputeFromCache(Instant now, bool force) {
    QuotaSnapshot candidate = QuotaCalculator::computeSnapshot(lastRecords_, settings(), now);
    if (!force && !shouldCommitSnapshot(candidate, snapshot_, now, lastSnapshotCommitAt_)) return;
    setSnapshot(candidate);
    lastSnapshotCommitAt_ = now;
    notifyRenderStateChanged();
}

}  // namespace halvorn
