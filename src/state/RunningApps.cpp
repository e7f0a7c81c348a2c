// The running desktop applications, most recently used first.
#include <algorithm>
#include <unordered_set>

#include "AppStateStore.h"
#include "Workspace.h"

namespace halvorn {

// Does nothing without a workspace. An activation moves its process to the front of mruPIDs_; a
// launch or a termination only rebuilds the list.
void AppStateStore::setupWorkspaceObservers() {
    if (!parts_.workspace) return;
    Workspace* workspace = parts_.workspace.get();
    // Queued: each notification is handled in a main-thread task of its own, after the platform's
    // own handling has finished.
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

// An activation that carries no pid still rebuilds the list but leaves the order as it was.
void AppStateStore::handleWorkspaceEvent(std::optional<int32_t> pid, bool isActivation) {
    if (isActivation && pid) {
        std::erase(mruPIDs_, *pid);
        mruPIDs_.insert(mruPIDs_.begin(), *pid);
    }
    refreshRunningApps();
}

// Rebuilds the bar's list. It filters the workspace's applications, reconciles mruPIDs_ with them,
// sorts by that order and publishes the items, then tells the render followers.
void AppStateStore::refreshRunningApps() {
    std::vector<RunningApplication> apps;
    std::optional<int32_t> front;
    if (parts_.workspace) {
        Workspace& workspace = *parts_.workspace;
        const int32_t own = workspace.ownProcessIdentifier();
        front = workspace.frontmostProcessIdentifier();
        // Asked once per rebuild: finding the file manager reads the desktop's settings files.
        const std::optional<std::string> fileManager =
            settings_.excludeFinderInBar ? workspace.fileManagerBundleIdentifier() : std::nullopt;
        for (RunningApplication& app : workspace.runningApplications()) {
            // Skips applications whose isRegular is false, and this program's own process.
            if (!app.isRegular || app.processIdentifier == own) continue;
            // With no file manager identifier, because the setting is off or none was found,
            // nothing is excluded here.
            if (fileManager && app.bundleIdentifier == fileManager) continue;
            apps.push_back(std::move(app));
        }
    }

    std::unordered_set<int32_t> live;
    for (const auto& app : apps) live.insert(app.processIdentifier);
    // Drops pids that are no longer running, then appends newcomers in workspace order, e.g.
    // mruPIDs_ {7, 3} with live {3, 9} becomes {3, 9}.
    std::erase_if(mruPIDs_, [&](int32_t pid) { return !live.contains(pid); });
    for (const auto& app : apps) {
        if (std::find(mruPIDs_.begin(), mruPIDs_.end(), app.processIdentifier) == mruPIDs_.end()) {
            mruPIDs_.push_back(app.processIdentifier);
        }
    }
    // The frontmost process moves to the front even without an activation event, but only if it is
    // listed.
    if (front && live.contains(*front)) {
        std::erase(mruPIDs_, *front);
        mruPIDs_.insert(mruPIDs_.begin(), *front);
    }

    // A linear search for each comparison. After the steps above every listed pid is in mruPIDs_,
    // so each rank is a real position.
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
        // If the application brought no icon, the icon of its bundle path is used, or of an empty
        // path when none is known. apps can be non-empty only when a workspace exists.
        item.icon = !app.icon.isNull()
                        ? std::move(app.icon)
                        : parts_.workspace->iconForFile(QString::fromStdString(app.bundlePath.value_or(std::string())));
        // Only the item whose pid is the frontmost one is marked active.
        item.isActive = front && *front == app.processIdentifier;
        items.push_back(std::move(item));
    }
    setRunningApps(std::move(items));
    // Render followers are told on every rebuild, whatever setRunningApps did.
    notifyRenderStateChanged();
}

// Nothing when the bar hides running apps. In frontmostOnly mode there is one item: the active
// one, or the first in MRU order when none is active.
std::vector<RunningAppItem> AppStateStore::visibleBarApps() const {
    if (!settings_.showRunningAppsInBar) return {};
    if (settings_.runningAppsMode == RunningAppsMode::frontmostOnly) {
        if (runningApps_.empty()) return {};
        const auto active = std::find_if(runningApps_.begin(), runningApps_.end(),
                                         [](const RunningAppItem& item) { return item.isActive; });
        return {active != runningApps_.end() ? *active : runningApps_.front()};
    }
    // Otherwise the first maxRunningAppsInBar items in MRU order, e.g. a limit of 3 with 5 apps
    // gives the three most recent; a limit of zero or less gives none.
    if (settings_.maxRunningAppsInBar <= 0) return {};
    const auto count = std::min<size_t>(static_cast<size_t>(settings_.maxRunningAppsInBar), runningApps_.size());
    return {runningApps_.begin(), runningApps_.begin() + static_cast<std::ptrdiff_t>(count)};
}

void AppStateStore::activateApp(const RunningAppItem& item) {
    // Without a workspace the request is ignored.
    if (parts_.workspace) parts_.workspace->activate(item.id);
}

}  // namespace halvorn
