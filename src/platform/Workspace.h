#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QObject>
#include <QString>

#include "RunningApplication.h"

namespace halvorn {

// The desktop's running applications, the frontmost one, and their launch, activation and
// termination. Used on the main thread only; the signals are delivered there. No operation
// fails: without a desktop to ask, the lists are empty and nothing is signalled.
class Workspace : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~Workspace() override = default;

    // In the desktop's own order (the window manager's client list, by each application's first
    // window).
    virtual std::vector<RunningApplication> runningApplications() = 0;
    virtual std::optional<int32_t> frontmostProcessIdentifier() = 0;
    virtual int32_t ownProcessIdentifier() = 0;

    // The desktop's icon for a file or folder; a generic icon when it has none. Never null.
    virtual QImage iconForFile(const QString& path) = 0;

    // Brings the application's most recently used window to the front; false when it has none.
    virtual bool activate(int32_t processIdentifier) = 0;

    // The desktop file id (without ".desktop") of the default file manager.
    virtual std::optional<std::string> fileManagerBundleIdentifier() = 0;

signals:
    // Each carries the application's process identifier, when it has one.
    void applicationLaunched(std::optional<int32_t> processIdentifier);
    void applicationActivated(std::optional<int32_t> processIdentifier);
    void applicationTerminated(std::optional<int32_t> processIdentifier);
};

}  // namespace halvorn
