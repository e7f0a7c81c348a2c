#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>

#include "RunningAppItem.h"
#include "Workspace.h"

namespace halvorn {

class SettingsStore;

// The running desktop applications, most recently used first, as the desktop reports them
// launched, activated and quit. runningAppsChanged is emitted on every rebuild, equal or not.
class RunningAppsTracker : public QObject {
    Q_OBJECT

public:
    // `workspace` may be absent (no desktop): the list stays empty. The settings decide whether the
    // file manager is listed and which applications the bar shows.
    RunningAppsTracker(std::unique_ptr<Workspace> workspace, const SettingsStore& settings, QObject* parent = nullptr);
    ~RunningAppsTracker() override;

    const std::vector<RunningAppItem>& runningApps() const { return runningApps_; }
    // The applications the status picture and the capsule show, as the settings choose them.
    std::vector<RunningAppItem> visibleBarApps() const;

    void refreshRunningApps();
    void activateApp(const RunningAppItem& item);

    // Called after every rebuild, once runningAppsChanged has been handled.
    std::function<void()> afterRunningAppsChanged;

signals:
    void runningAppsChanged();

private:
    void handleWorkspaceEvent(std::optional<int32_t> pid, bool isActivation);
    void settingsChanged();

    std::unique_ptr<Workspace> workspace_;
    const SettingsStore& settings_;
    std::vector<RunningAppItem> runningApps_;
    std::vector<int32_t> mruPIDs_;
    bool builtWithoutFileManager_ = false;  // excludeFinderInBar as the list was last built
};

}  // namespace halvorn
