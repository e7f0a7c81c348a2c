#pragma once

#include "ApplicationCatalog.h"
#include "Workspace.h"

namespace halvorn::x11 {

// The workspace where no X display can be reached (a pure Wayland session, or none): no
// application is listed or signalled, nothing can be activated. File icons and the default file
// manager come from the desktop files as anywhere else.
class NullWorkspace final : public Workspace {
    Q_OBJECT

public:
    using Workspace::Workspace;

    std::vector<RunningApplication> runningApplications() override { return {}; }
    std::optional<int32_t> frontmostProcessIdentifier() override { return std::nullopt; }
    int32_t ownProcessIdentifier() override;
    QImage iconForFile(const QString& path) override { return ApplicationCatalog::fileIcon(path); }
    bool activate(int32_t) override { return false; }
    std::optional<std::string> fileManagerBundleIdentifier() override { return catalog_.fileManager(); }

private:
    ApplicationCatalog catalog_;
};

}  // namespace halvorn::x11
