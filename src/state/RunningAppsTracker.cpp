/*
 * Keeps a list of the running regular desktop applications, rebuilt from the Workspace at
 * construction, on each queued launch, activation or termination, and when the file-manager
 * setting differs from the one the list was built with. Each rebuild filters the workspace's
 * applications, updates a most-recently-used list of process identifiers, orders the applications
 * by it, turns them into RunningAppItems, then emits runningAppsChanged and calls
 * afterRunningAppsChanged. visibleBarApps picks from that stored list according to the bar
 * settings. activateApp passes an item's id back to the workspace.
 */
#include "RunningAppsTracker.h"

#include <algorithm>
#include <unordered_set>

#include "SettingsStore.h"

namespace halvorn {

RunningAppsTracker::RunningAppsTracker(std::unique_ptr<Workspace> workspace, const SettingsStore& settings,
                                       QObject* parent)
    : QObject(parent), workspace_(std::move(workspace)), settings_(settings) {
    // The file-manager switch changes the list itself, not only what the bar shows of it.
    connect(&settings_, &SettingsStore::settingsChanged, this, &RunningAppsTracker::settingsChanged);
    // Without a workspace no events arrive, and every rebuild yields an empty list.
    if (Workspace* workspace = workspace_.get()) {
        // Queued: each notification is handled in a main-thread task of its own, after the
        // platform's own handling has finished.
        connect(
            workspace, &Workspace::applicationActivated, this,
            [this](std::optional<int32_t> pid) { handleWorkspaceEvent(pid, true); }, Qt::QueuedConnection);
        connect(
            workspace, &Workspace::applicationLaunched, this,
            [this](std::optional<int32_t> pid) { handleWorkspaceEvent(pid, false); }, Qt::QueuedConnection);
        connect(
            workspace, &Workspace::applicationTerminated, this,
            [this](std::optional<int32_t> pid) { handleWorkspaceEvent(pid, false); }, Qt::QueuedConnection);
    }
    // Built once here so the list is filled before the first event arrives.
    refreshRunningApps();
}

RunningAppsTracker::~RunningAppsTracker() = default;

void RunningAppsTracker::settingsChanged() {
    // Only a change of excludeFinderInBar since the last rebuild triggers one; other setting
    // changes leave the list as it is.
    if (settings_.settings().excludeFinderInBar != builtWithoutFileManager_) refreshRunningApps();
}

void RunningAppsTracker::handleWorkspaceEvent(std::optional<int32_t> pid, bool isActivation) {
    // Only an activation with a known pid reorders: the pid moves to the head, so [5, 7, 9] with 9
    // activated becomes [9, 5, 7]. Launches and terminations only rebuild.
    if (isActivation && pid) {
        std::erase(mruPIDs_, *pid);
        mruPIDs_.insert(mruPIDs_.begin(), *pid);
    }
    refreshRunningApps();
}

void RunningAppsTracker::refreshRunningApps() {
    std::vector<RunningApplication> apps;
    std::optional<int32_t> front;
    // Recorded before the workspace is asked, so settingsChanged compares against the value this
    // list was really built with.
    builtWithoutFileManager_ = settings_.settings().excludeFinderInBar;
    if (workspace_) {
        Workspace& workspace = *workspace_;
        const int32_t own = workspace.ownProcessIdentifier();
        front = workspace.frontmostProcessIdentifier();
        // Asked once per rebuild: finding the file manager reads the desktop's settings files.
        const std::optional<std::string> fileManager =
            builtWithoutFileManager_ ? workspace.fileManagerBundleIdentifier() : std::nullopt;
        for (RunningApplication& app : workspace.runningApplications()) {
            // Skips background-only processes and this program itself.
            if (!app.isRegular || app.processIdentifier == own) continue;
            if (fileManager && app.bundleIdentifier == fileManager) continue;
            apps.push_back(std::move(app));
        }
    }

    std::unordered_set<int32_t> live;
    for (const auto& app : apps) live.insert(app.processIdentifier);
    // Drops pids that are no longer running, then appends newcomers at the tail in the workspace's
    // order, so each listed pid ends up in mruPIDs_ exactly once.
    std::erase_if(mruPIDs_, [&](int32_t pid) { return !live.contains(pid); });
    for (const auto& app : apps) {
        if (std::find(mruPIDs_.begin(), mruPIDs_.end(), app.processIdentifier) == mruPIDs_.end()) {
            mruPIDs_.push_back(app.processIdentifier);
        }
    }
    // The frontmost application always heads the order, even if no activation event for it was
    // seen; a frontmost pid that was filtered out is ignored.
    if (front && live.contains(*front)) {
        std::erase(mruPIDs_, *front);
        mruPIDs_.insert(mruPIDs_.begin(), *front);
    }

    // The rank is the pid's index in mruPIDs_; after the updates above every listed pid is
    // present.
    const auto rank = [this](int32_t pid) {
        return static_cast<size_t>(std::find(mruPIDs_.begin(), mruPIDs_.end(), pid) - mruPIDs_.begin());
    };
    std::stable_sort(apps.begin(), apps.end(), [&](const RunningApplication& a, const RunningApplication& b) {
        return rank(a.processIdentifier) < rank(b.processIdentifier);
    });

    std::vector<RunningAppItem> items;
    items.reserve(apps.size());
    for (RunningApplication& app : apps) {
        RunningAppItem item;
        item.id = app.processIdentifier;
        item.bundleID = app.bundleIdentifier;
        item.name = app.localizedName.value_or("App");
        // workspace_ is non-null here, since apps can only be non-empty when a workspace exists; a
        // missing bundle path is passed as an empty path.
        item.icon = !app.icon.isNull()
                        ? std::move(app.icon)
                        : workspace_->iconForFile(QString::fromStdString(app.bundlePath.value_or(std::string())));
        item.isActive = front && *front == app.processIdentifier;
        items.push_back(std::move(item));
    }
    runningApps_ = std::move(items);
    emit runningAppsChanged();
    // The callback runs after every slot connected to the signal directly has returned.
    if (afterRunningAppsChanged) afterRunningAppsChanged();
}

std::vector<RunningAppItem> RunningAppsTracker::visibleBarApps() const {
    const QuotaSettings& settings = settings_.settings();
    if (!settings.showRunningAppsInBar) return {};
    // Shows one item: the active one, or the head of the list (most recently used) when none is
    // active.
    if (settings.runningAppsMode == RunningAppsMode::frontmostOnly) {
        if (runningApps_.empty()) return {};
        const auto active = std::find_if(runningApps_.begin(), runningApps_.end(),
                                         [](const RunningAppItem& item) { return item.isActive; });
        return {active != runningApps_.end() ? *active : runningApps_.front()};
    }
    // A limit of zero or less shows nothing; a limit of 3 with 5 running shows the first 3.
    if (settings.maxRunningAppsInBar <= 0) return {};
    const auto count = std::min<size_t>(static_cast<size_t>(settings.maxRunningAppsInBar), runningApps_.size());
    return {runningApps_.begin(), runningApps_.begin() + static_cast<std::ptrdiff_t>(count)};
}

void RunningAppsTracker::activateApp(const RunningAppItem& item) {
    if (workspace_) workspace_->activate(item.id);
}

}  // namespace halvorn
