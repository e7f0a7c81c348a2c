#pragma once

#include <algorithm>
#include <utility>

#include "Workspace.h"

namespace halvorn {

// A workspace whose answers tests set directly; it records what it is asked to do and emits the
// workspace signals on request.
class FakeWorkspace final : public Workspace {
public:
    using Workspace::Workspace;

    std::vector<RunningApplication> runningApplications() override { return applications; }
    std::optional<int32_t> frontmostProcessIdentifier() override { return frontmost; }
    int32_t ownProcessIdentifier() override { return ownPid; }

    QImage iconForFile(const QString& path) override {
        iconRequests.push_back(path);
        return fileIcon;
    }

    // Activation succeeds for a listed application; the front does not move by itself, as on a
    // real desktop it moves only with the activation signal that follows.
    bool activate(int32_t processIdentifier) override {
        activations.push_back(processIdentifier);
        return std::any_of(applications.begin(), applications.end(),
                           [&](const RunningApplication& app) { return app.processIdentifier == processIdentifier; });
    }

    std::optional<std::string> fileManagerBundleIdentifier() override {
        ++fileManagerRequests;
        return fileManager;
    }

    void emitLaunched(std::optional<int32_t> pid) { emit applicationLaunched(pid); }
    void emitActivated(std::optional<int32_t> pid) { emit applicationActivated(pid); }
    void emitTerminated(std::optional<int32_t> pid) { emit applicationTerminated(pid); }

    std::vector<RunningApplication> applications;
    std::optional<int32_t> frontmost;
    int32_t ownPid = 1;
    QImage fileIcon = [] {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(0xff808080);
        return image;
    }();
    std::optional<std::string> fileManager;

    std::vector<int32_t> activations;   // every activate() call, in order
    std::vector<QString> iconRequests;  // every iconForFile() path, in order
    int fileManagerRequests = 0;
};

}  // namespace halvorn
