#include "AppStateStore.h"

#include <algorithm>

#include <QLoggingCategory>

#include "SnapshotCommitRule.h"

namespace halvorn {

Q_LOGGING_CATEGORY(storeLog, "halvorn.store", QtInfoMsg)

namespace {

using namespace std::chrono_literals;

// A burst of events is refreshed once, this long after its last event...
constexpr std::chrono::milliseconds kDebounce = 450ms;
// ...but no later than this after its first, so that a transcript written without pause still
// reaches the figures within a second.
constexpr std::chrono::milliseconds kDebounceLimit = 700ms;
// While the watch follows every transcript, the full scan is only a safety net: at least a minute
// apart, and further while a scan takes longer, so that it never costs more than a thousandth of
// the time it covers (a long history's scan takes a tenth of a second), up to five minutes.
constexpr std::chrono::milliseconds kSafetyScanInterval = 60s;
constexpr std::chrono::milliseconds kLongestSafetyScanInterval = 300s;
constexpr double kSafetyScanShare = 0.001;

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
    if (!parts_.log) parts_.log = [](const std::string& text) { qCWarning(storeLog).noquote() << text.c_str(); };
    settingsStore_.onSettingsAssigned = [this] { settingsAssigned(); };
    connect(&settingsStore_, &SettingsStore::panelTextColorChanged, this, &AppStateStore::notifyRenderStateChanged);
    applications_.afterRunningAppsChanged = [this] { notifyRenderStateChanged(); };
}

AppStateStore::~AppStateStore() { stopMonitoring(); }

// --- observable state ------------------------------------------------------------------------

void AppStateStore::setSnapshot(QuotaSnapshot value) {
    if (assignIfChanged(snapshot_, std::move(value))) emit snapshotChanged();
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
    debounceLimitTask_.reset();
    directorySource_.reset();
    refreshAfterCurrent_ = false;
    isMonitoringActive_ = false;
}

void AppStateStore::scheduleLoopPass(uint64_t generation) {
    // Read afresh on every pass, so a changed setting takes effect at the next one.
    const int64_t interval = std::clamp<int64_t>(settings().resourceRefreshSeconds, 1, 15);
    loopInterval_ = std::chrono::seconds(interval);
    timerTask_ = parts_.scheduler->after(loopInterval_, [this, generation] { runLoopPass(generation); });
}

void AppStateStore::runLoopPass(uint64_t generation) {
    if (generation != loopGeneration_) return;
    ++tickCounter_;
    sinceFullScan_ += loopInterval_;
    auto afterSample = [this, generation] {
        if (generation != loopGeneration_) return;
        auto next = [this, generation] {
            if (generation == loopGeneration_) scheduleLoopPass(generation);
        };
        if (tickCounter_ % 2 != 0) {
            next();
        } else if (watchFollowsEveryTranscript() && !pendingChanges_.fullScanDue() &&
                   sinceFullScan_ < safetyScanInterval_) {
            // The watch brings every change as it happens; only the clock moves the windows on.
            recomputeFromCache(parts_.clock(), false);
            next();
        } else {
            refreshQuota(next);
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
    directorySource_ = parts_.directoryWatcher->watch(
        parts_.brainDirectory, [this](const DirectoryChange& change) { directoryChanged(change); });
    // What changed before the watch was there is known to no one.
    pendingChanges_.requireFullScan();
    noteWatchCoverage();
}

bool AppStateStore::watchFollowsEveryTranscript() const {
    return directorySource_ && directorySource_->coverage() == DirectoryWatch::Coverage::everyTranscript;
}

void AppStateStore::noteWatchCoverage() {
    if (watchLimitLogged_ || !directorySource_ ||
        directorySource_->coverage() != DirectoryWatch::Coverage::watchLimitReached) {
        return;
    }
    watchLimitLogged_ = true;
    parts_.log(
        "The system's limit of inotify watches (fs.inotify.max_user_watches) is too small to follow every "
        "conversation: the transcripts are scanned every few seconds instead. Raise the limit and restart "
        "Halvorn to follow them as they change.");
}

void AppStateStore::directoryChanged(const DirectoryChange& change) {
    pendingChanges_.add(change);
    if (change.kind == DirectoryChange::Kind::missed) noteWatchCoverage();
    if (drainingWatch_) {
        heardWhileHeld_ = true;
        return;
    }
    scheduleDebouncedRefresh();
}

// A burst's first change plans its refresh and holds the watch, so the writes that follow wait in
// the kernel instead of waking the loop one by one. At the debounce the held changes are taken:
// none means the burst is over; some mean it goes on, and the refresh waits for the limit. A watch
// that cannot hold delivers every change, and each one restarts the debounce.
void AppStateStore::scheduleDebouncedRefresh() {
    auto fire = [this] {
        debounceTask_.reset();
        debounceLimitTask_.reset();
        drainHeldChanges(HoldOn::no);
        refreshChanges();
    };
    auto quietEnough = [this, fire] {
        debounceTask_.reset();
        // The limit is still pending here: when it fires first it cancels this call.
        if (!drainHeldChanges(HoldOn::yes)) fire();
    };
    const bool firstOfBurst = !debounceTask_ && !debounceLimitTask_;
    debounceTask_ = parts_.scheduler->after(kDebounce, quietEnough);
    if (!debounceLimitTask_) debounceLimitTask_ = parts_.scheduler->after(kDebounceLimit, [this] { followWrites(); });
    if (firstOfBurst && directorySource_) directorySource_->hold();
}

// At the limit a burst has gone on past its debounce: a transcript is being written without pause.
// Its changes are then taken at the limit's pace, the watch held in between, until a round finds
// none: one wake-up a round instead of the first change's, the debounce's and the limit's.
void AppStateStore::followWrites() {
    debounceTask_.reset();
    debounceLimitTask_.reset();
    const bool heard = drainHeldChanges(HoldOn::yes);
    if (!heard && pendingChanges_.empty()) {
        // The writes stopped: the watch is released, and a change that came meanwhile starts a
        // burst of its own.
        if (drainHeldChanges(HoldOn::no)) scheduleDebouncedRefresh();
        return;
    }
    refreshChanges();
    debounceLimitTask_ = parts_.scheduler->after(kDebounceLimit, [this] { followWrites(); });
}

bool AppStateStore::drainHeldChanges(HoldOn holdOn) {
    heardWhileHeld_ = false;
    if (!directorySource_) return false;
    drainingWatch_ = true;
    if (holdOn == HoldOn::yes) {
        directorySource_->takeHeld();
    } else {
        directorySource_->release();
    }
    drainingWatch_ = false;
    return heardWhileHeld_;
}

void AppStateStore::refreshChanges() {
    if (isRefreshing_) {
        // Changes reported while a scan runs may have come too late for it: they get their own.
        refreshAfterCurrent_ = true;
        return;
    }
    // A watch of the directory alone says only that something changed in it: a full scan. So
    // does a watch that may have missed something.
    if (!parts_.scanChanged || !watchFollowsEveryTranscript() || pendingChanges_.fullScanDue()) {
        refreshQuota();
        return;
    }
    setIsRefreshing(true);
    submitFor<RecordChanges>(
        *parts_.scanExecutor, [scan = parts_.scanChanged, changes = pendingChanges_.take()] { return scan(changes); },
        this, [this](RecordChanges records) { scanFinished(std::move(records), {}); });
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
    // The full scan answers for everything reported so far; what comes later is kept for after it.
    pendingChanges_.clear();
    sinceFullScan_ = std::chrono::milliseconds(0);
    const Instant startedAt = parts_.clock();
    submitFor<std::vector<ConversationRecord>>(
        *parts_.scanExecutor, parts_.scanAll, this,
        [this, startedAt, done = std::move(done)](std::vector<ConversationRecord> records) {
            paceSafetyScans(parts_.clock() - startedAt);
            scanFinished(RecordChanges{true, std::move(records), {}}, done);
        });
}

void AppStateStore::paceSafetyScans(double scanSeconds) {
    const double interval = std::chrono::duration<double>(kLongestSafetyScanInterval).count();
    const double paced = scanSeconds > 0 ? std::min(scanSeconds / kSafetyScanShare, interval) : 0;
    safetyScanInterval_ = std::max(kSafetyScanInterval, std::chrono::milliseconds(static_cast<int64_t>(paced * 1000)));
}

void AppStateStore::scanFinished(RecordChanges records, const std::function<void()>& done) {
    if (records.whole) {
        quota_.recordsReplaced();
        setLastRecords(std::move(records.records));
    } else {
        // A rescan of a few transcripts hands out their records alone: the others stay as they are.
        quota_.recordsChanged(records.places);
        if (std::move(records).applyTo(lastRecords_)) emit lastRecordsChanged();
    }
    setLastUpdatedAt(parts_.clock());
    recomputeFromCache(parts_.clock(), false);
    setIsRefreshing(false);
    call(done);
    if (refreshAfterCurrent_ && isMonitoringActive_ && !isRefreshing_) {
        refreshAfterCurrent_ = false;
        if (!pendingChanges_.empty()) refreshChanges();
    }
}

void AppStateStore::recomputeFromCache(Instant now, bool force) {
    QuotaSnapshot candidate = quota_.snapshot(lastRecords_, settings(), now);
    if (!force && !shouldCommitSnapshot(candidate, snapshot_, now, lastSnapshotCommitAt_)) return;
    setSnapshot(std::move(candidate));
    lastSnapshotCommitAt_ = now;
    notifyRenderStateChanged();
}

}  // namespace halvorn
