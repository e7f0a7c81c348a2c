#pragma once

#include <deque>
#include <memory>
#include <set>
#include <vector>

#include "ApplicationCatalog.h"
#include "ClientWindows.h"
#include "Workspace.h"
#include "XcbHandles.h"

class QSocketNotifier;

namespace halvorn::x11 {

// The workspace of an X11 desktop whose window manager follows EWMH. It keeps its own X
// connection, watched by a socket notifier on the main thread: changes of the client list and of
// each client's type, state, pid or class give launches and terminations; changes of the active
// window give activations. If the X server goes away it lists nothing from then on.
class X11Workspace final : public Workspace {
    Q_OBJECT

public:
    explicit X11Workspace(std::unique_ptr<XcbConnection> connection, QObject* parent = nullptr);
    ~X11Workspace() override;

    std::vector<RunningApplication> runningApplications() override;
    std::optional<int32_t> frontmostProcessIdentifier() override;
    int32_t ownProcessIdentifier() override;
    QImage iconForFile(const QString& path) override;
    bool activate(int32_t processIdentifier) override;
    std::optional<std::string> fileManagerBundleIdentifier() override;

private:
    bool usable() const;
    std::vector<ClientWindow> clientWindows();
    void watch(const std::vector<ClientWindow>& windows);
    void handleEvents();
    // Replies can pull events off the socket into xcb's queue, where the socket notifier no
    // longer sees them; every round trip therefore asks for a pass over the queue soon after.
    void scheduleEventPass();
    void updateApplications();
    void updateActiveApplication();
    // The server's current time, read from the notification of a change to our own property.
    xcb_timestamp_t serverTime();

    std::unique_ptr<XcbConnection> connection_;
    ClientWindowReader reader_;
    ApplicationCatalog catalog_;
    QSocketNotifier* notifier_ = nullptr;
    xcb_window_t timeWindow_ = XCB_NONE;
    xcb_atom_t timeAtom_ = XCB_NONE;
    std::deque<XcbPointer<xcb_generic_event_t>> heldEvents_;  // set aside while waiting for the time
    std::set<xcb_window_t> watched_;
    std::vector<int32_t> applications_;  // process ids with an application window, as last seen
    std::optional<int32_t> activeApplication_;
    bool passScheduled_ = false;
    bool handling_ = false;
    bool passAgain_ = false;
};

}  // namespace halvorn::x11

namespace halvorn {

// The X11 workspace when $DISPLAY names a display that can be opened, else makeNullWorkspace().
std::unique_ptr<Workspace> makeX11Workspace();

// Lists nothing and never signals; for sessions without an X display.
std::unique_ptr<Workspace> makeNullWorkspace();

}  // namespace halvorn
