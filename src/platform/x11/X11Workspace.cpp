#include "X11Workspace.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include <QMetaObject>
#include <QSocketNotifier>

#include "NullWorkspace.h"

namespace halvorn::x11 {

namespace {

uint8_t eventType(const xcb_generic_event_t* event) { return event->response_type & 0x7f; }

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    XcbPointer<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

// Each process id once, in the order of its first application window.
std::vector<int32_t> applicationPids(const std::vector<ClientWindow>& windows) {
    std::vector<int32_t> pids;
    for (const auto& window : windows) {
        if (window.isApplicationWindow() && std::find(pids.begin(), pids.end(), *window.pid) == pids.end()) {
            pids.push_back(*window.pid);
        }
    }
    return pids;
}

}  // namespace

X11Workspace::X11Workspace(std::unique_ptr<XcbConnection> connection, QObject* parent)
    : Workspace(parent), connection_(std::move(connection)), reader_(*connection_) {
    auto* c = connection_->get();
    const uint32_t rootMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, connection_->root(), XCB_CW_EVENT_MASK, &rootMask);

    // An unmapped input-only window of our own, whose property changes stamp the server time.
    timeAtom_ = internAtom(c, "_HALVORN_TIMESTAMP");
    timeWindow_ = xcb_generate_id(c);
    const uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, timeWindow_, connection_->root(), -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                      values);

    const auto windows = clientWindows();
    watch(windows);
    applications_ = applicationPids(windows);
    activeApplication_ = frontmostProcessIdentifier();

    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { handleEvents(); });
    xcb_flush(c);
    scheduleEventPass();
}

X11Workspace::~X11Workspace() {
    // The notifier must go while its descriptor is still open.
    delete notifier_;
    if (connection_ && !connection_->failed() && timeWindow_ != XCB_NONE) {
        xcb_destroy_window(connection_->get(), timeWindow_);
        xcb_flush(connection_->get());
    }
}

bool X11Workspace::usable() const { return !connection_->failed(); }

std::vector<ClientWindow> X11Workspace::clientWindows() {
    if (!usable()) return {};
    auto windows = reader_.describe(reader_.clientList(false));
    scheduleEventPass();
    return windows;
}

void X11Workspace::watch(const std::vector<ClientWindow>& windows) {
    auto* c = connection_->get();
    std::set<xcb_window_t> current;
    for (const auto& window : windows) current.insert(window.window);
    const uint32_t propertyMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    for (const auto window : current) {
        if (!watched_.contains(window)) xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &propertyMask);
    }
    // A window that left the list may still exist, withdrawn; stop hearing about it. If it is
    // gone the server answers with an error event, which is ignored.
    const uint32_t noEvents = XCB_EVENT_MASK_NO_EVENT;
    for (const auto window : watched_) {
        if (!current.contains(window)) xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &noEvents);
    }
    watched_ = std::move(current);
    xcb_flush(c);
}

std::vector<RunningApplication> X11Workspace::runningApplications() {
    const auto windows = clientWindows();
    if (windows.empty()) return {};
    catalog_.refresh();
    std::vector<RunningApplication> applications;
    std::vector<xcb_window_t> needIcon;
    std::vector<size_t> needIconIndex;
    std::vector<int32_t> seen;
    for (const auto& window : windows) {
        if (!window.isApplicationWindow() || std::find(seen.begin(), seen.end(), *window.pid) != seen.end()) continue;
        seen.push_back(*window.pid);
        RunningApplication app;
        app.processIdentifier = *window.pid;
        app.isRegular = true;
        if (const auto* entry = catalog_.match({window.gtkApplicationId, window.instance, window.className})) {
            app.bundleIdentifier = entry->id;
            if (!entry->name.empty()) app.localizedName = entry->name;
            app.bundlePath = entry->path.string();
            app.icon = catalog_.entryIcon(*entry);
        }
        const auto& windowClass = !window.className.empty() ? window.className : window.instance;
        if (!app.bundleIdentifier && !windowClass.empty()) app.bundleIdentifier = windowClass;
        if (!app.localizedName && !windowClass.empty()) app.localizedName = windowClass;
        if (app.icon.isNull()) {
            needIcon.push_back(window.window);
            needIconIndex.push_back(applications.size());
        }
        applications.push_back(std::move(app));
    }
    if (!needIcon.empty()) {
        auto icons = reader_.icons(needIcon);
        for (size_t i = 0; i < icons.size(); ++i) applications[needIconIndex[i]].icon = std::move(icons[i]);
        scheduleEventPass();
    }
    return applications;
}

std::optional<int32_t> X11Workspace::frontmostProcessIdentifier() {
    if (!usable()) return std::nullopt;
    const auto window = reader_.activeWindow();
    const auto pid = window ? reader_.pidOf(*window) : std::nullopt;
    scheduleEventPass();
    return pid;
}

int32_t X11Workspace::ownProcessIdentifier() { return static_cast<int32_t>(::getpid()); }

QImage X11Workspace::iconForFile(const QString& path) { return ApplicationCatalog::fileIcon(path); }

std::optional<std::string> X11Workspace::fileManagerBundleIdentifier() { return catalog_.fileManager(); }

bool X11Workspace::activate(int32_t processIdentifier) {
    if (!usable()) return false;
    // The stacking list runs bottom to top, so the last window found is the most recent one.
    auto order = reader_.clientList(true);
    if (order.empty()) order = reader_.clientList(false);
    const auto windows = reader_.describe(order);
    scheduleEventPass();
    const auto target = std::find_if(windows.rbegin(), windows.rend(), [&](const ClientWindow& w) {
        return w.isApplicationWindow() && *w.pid == processIdentifier;
    });
    if (target == windows.rend()) return false;
    const auto current = reader_.activeWindow();
    // Source 2 marks a request on the user's behalf from a pager or taskbar, which window
    // managers honour without their focus-stealing checks.
    xcb_ewmh_request_change_active_window(connection_->ewmh(), connection_->screenNumber(), target->window,
                                          XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, serverTime(), current.value_or(XCB_NONE));
    xcb_flush(connection_->get());
    return usable();
}

xcb_timestamp_t X11Workspace::serverTime() {
    auto* c = connection_->get();
    xcb_change_property(c, XCB_PROP_MODE_APPEND, timeWindow_, timeAtom_, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(c);
    scheduleEventPass();
    // The notification comes back promptly; other events are held for the next pass, in their
    // order. The wait is bounded: a server that is grabbed or stalled must not freeze the main
    // thread, and without a time the request still goes out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        while (auto* raw = xcb_poll_for_event(c)) {
            XcbPointer<xcb_generic_event_t> event(raw);
            if (eventType(raw) == XCB_PROPERTY_NOTIFY) {
                const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(raw);
                if (notify->window == timeWindow_ && notify->atom == timeAtom_) return notify->time;
            }
            heldEvents_.push_back(std::move(event));
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(c)) break;
        pollfd readable{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&readable, 1, static_cast<int>(left.count()));
    }
    return XCB_CURRENT_TIME;
}

void X11Workspace::scheduleEventPass() {
    if (passScheduled_) return;
    passScheduled_ = true;
    QMetaObject::invokeMethod(
        this, [this] { handleEvents(); }, Qt::QueuedConnection);
}

void X11Workspace::handleEvents() {
    passScheduled_ = false;
    if (handling_) {
        // A receiver of our signals is running a nested event loop; go over the queue after it.
        passAgain_ = true;
        return;
    }
    handling_ = true;
    // While receivers run, unread data must not wake a nested event loop over and over.
    notifier_->setEnabled(false);
    auto* c = connection_->get();
    auto* ewmh = connection_->ewmh();
    bool applicationsChanged = false;
    bool activeChanged = false;
    const auto consider = [&](const xcb_generic_event_t* event) {
        // Errors (response type 0) come from requests about windows that vanished; nothing to do.
        if (eventType(event) != XCB_PROPERTY_NOTIFY) return;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->window == connection_->root()) {
            if (notify->atom == ewmh->_NET_CLIENT_LIST) applicationsChanged = true;
            if (notify->atom == ewmh->_NET_ACTIVE_WINDOW) activeChanged = true;
        } else if (watched_.contains(notify->window)) {
            if (notify->atom == ewmh->_NET_WM_STATE || notify->atom == ewmh->_NET_WM_WINDOW_TYPE ||
                notify->atom == ewmh->_NET_WM_PID || notify->atom == XCB_ATOM_WM_CLASS) {
                applicationsChanged = true;
            }
        }
    };
    while (!heldEvents_.empty()) {
        consider(heldEvents_.front().get());
        heldEvents_.pop_front();
    }
    while (auto* raw = xcb_poll_for_event(c)) {
        XcbPointer<xcb_generic_event_t> event(raw);
        consider(raw);
    }
    if (!usable()) {
        // The server is gone; nothing more will come.
        handling_ = false;
        return;
    }
    // Launches before the activation they usually bring, as the window manager ordered them.
    if (applicationsChanged) updateApplications();
    if (activeChanged) updateActiveApplication();
    handling_ = false;
    notifier_->setEnabled(usable());
    if (passAgain_) {
        passAgain_ = false;
        scheduleEventPass();
    }
}

void X11Workspace::updateApplications() {
    const auto windows = clientWindows();
    watch(windows);
    auto current = applicationPids(windows);
    std::vector<int32_t> launched;
    std::vector<int32_t> terminated;
    for (const auto pid : current) {
        if (std::find(applications_.begin(), applications_.end(), pid) == applications_.end()) launched.push_back(pid);
    }
    for (const auto pid : applications_) {
        if (std::find(current.begin(), current.end(), pid) == current.end()) terminated.push_back(pid);
    }
    applications_ = std::move(current);
    for (const auto pid : terminated) emit applicationTerminated(pid);
    for (const auto pid : launched) emit applicationLaunched(pid);
}

void X11Workspace::updateActiveApplication() {
    // Every change of the active window is announced, even one that ends at the application
    // noted last time: changes handled in one pass show only where the focus ended up, and the
    // moves in between (to another application and back) are lost. A receiver takes a repeated
    // activation as the same one.
    activeApplication_ = frontmostProcessIdentifier();
    emit applicationActivated(activeApplication_);
}

}  // namespace halvorn::x11

namespace halvorn {

std::unique_ptr<Workspace> makeX11Workspace() {
    auto connection = x11::XcbConnection::open();
    if (!connection) return makeNullWorkspace();
    return std::make_unique<x11::X11Workspace>(std::move(connection));
}

std::unique_ptr<Workspace> makeNullWorkspace() { return std::make_unique<x11::NullWorkspace>(); }

}  // namespace halvorn
