/*
 * Starts and stops a private Xvfb server with openbox on it, and asks the server which windows
 * openbox manages. start launches Xvfb and reads the display number from a pipe, then sets
 * DISPLAY. It then launches openbox and waits until openbox both advertises itself and manages a
 * probe window. stop undoes these steps and restores DISPLAY. managedPids and the helpers each
 * open a short-lived Connection of their own, so no connection is shared between calls.
 */
#include "X11TestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace halvorn::testing {

namespace {

// Owns a connection made for one question to the server.
struct Connection {
    // xcb_connect returns a connection object even when it fails, so `c` is checked for an error,
    // not for null. The EWMH atoms are loaded only on a working connection, and a false ewmhReady
    // means `ewmh` must not be used.
    explicit Connection(const std::string& display) : c(xcb_connect(display.c_str(), nullptr)) {
        if (!xcb_connection_has_error(c)) {
            ewmhReady = xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(c, &ewmh), nullptr) != 0;
        }
    }
    // The EWMH data is wiped only if it was initialised, while the connection is disconnected in
    // every case.
    ~Connection() {
        if (ewmhReady) xcb_ewmh_connection_wipe(&ewmh);
        xcb_disconnect(c);
    }
    xcb_connection_t* c;
    xcb_ewmh_connection_t ewmh{};
    bool ewmhReady = false;
};

// True only when the root's _NET_SUPPORTING_WM_CHECK can be read and names a window.
bool windowManagerRunning(const std::string& display) {
    Connection connection(display);
    if (!connection.ewmhReady) return false;
    xcb_window_t window = XCB_NONE;
    return xcb_ewmh_get_supporting_wm_check_reply(
               &connection.ewmh, xcb_ewmh_get_supporting_wm_check(&connection.ewmh, connection.ewmh.screens[0]->root),
               &window, nullptr) != 0 &&
           window != XCB_NONE;
}

// Maps a window and waits briefly for the window manager to take it into its client list.
// Openbox announces itself before it redirects map requests, so a window mapped in that gap stays
// unmanaged; only a managed probe shows that it has really started.
bool windowManagerManagesNewWindows(const std::string& display) {
    Connection connection(display);
    if (!connection.ewmhReady) return false;
    xcb_screen_t* screen = connection.ewmh.screens[0];
    const xcb_window_t probe = xcb_generate_id(connection.c);
    xcb_create_window(connection.c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(connection.c, probe);
    xcb_flush(connection.c);
    // Reads screen 0's _NET_CLIENT_LIST on each poll and frees the reply. A failed read gives
    // false, so waitUntil tries again.
    const auto managed = [&] {
        xcb_ewmh_get_windows_reply_t list;
        if (!xcb_ewmh_get_client_list_reply(&connection.ewmh, xcb_ewmh_get_client_list(&connection.ewmh, 0), &list,
                                            nullptr)) {
            return false;
        }
        const bool found =
            std::find(list.windows, list.windows + list.windows_len, probe) != list.windows + list.windows_len;
        xcb_ewmh_get_windows_reply_wipe(&list);
        return found;
    };
    // The probe is not destroyed here; it goes when the Connection closes on return, since the
    // server destroys a closed client's windows.
    return waitUntil(managed, std::chrono::milliseconds(500));
}

}  // namespace

bool XSession::start(const std::string& scratchFolder, std::string& error) {
    int fds[2];
    // O_CLOEXEC keeps both ends from reaching other children; Xvfb is given the write end's number
    // on its command line, and fds[1] is passed to ChildProcess.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = "pipe failed";
        return false;
    }
    // -displayfd makes the server pick a free display and write its number once it accepts
    // connections.
    server_ = ChildProcess({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                            "-nolisten", "tcp", "-noreset"},
                           {}, {}, fds[1]);
    ::close(fds[1]);
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // Runs until a newline arrives or 15 seconds pass. Each poll waits at most 100 ms, so the
    // deadline is rechecked.
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd readable{fds[0], POLLIN, 0};
        // On a poll timeout or interruption the loop goes around again.
        if (::poll(&readable, 1, 100) <= 0) continue;
        char buffer[32];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        // End of file or a read error ends the wait early; the newline check below then reports
        // the failure.
        if (n <= 0) break;
        number.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        error = "Xvfb did not report a display";
        stop();
        return false;
    }
    // Only the text before the first newline is kept, so "0\n" gives ":0".
    display_ = ":" + number.substr(0, number.find('\n'));
    // The caller's DISPLAY is kept so stop can put it back.
    if (const char* old = std::getenv("DISPLAY")) oldDisplay_ = old;
    ::setenv("DISPLAY", display_.c_str(), 1);

    // A scratch HOME keeps the user's own openbox configuration out.
    windowManager_ = ChildProcess({"/usr/bin/openbox", "--sm-disable"},
                                  {{"DISPLAY", display_}, {"HOME", scratchFolder}, {"XDG_CONFIG_HOME", scratchFolder}});
    // Both checks run in every poll for up to 20 seconds. Advertising alone is not enough, since
    // early maps can stay unmanaged.
    if (!waitUntil([&] { return windowManagerRunning(display_) && windowManagerManagesNewWindows(display_); },
                   std::chrono::seconds(20))) {
        error = "openbox did not start on " + display_;
        stop();
        return false;
    }
    return true;
}

// openbox is stopped before its server. DISPLAY is restored only when display_ is set, which is
// the case once start has changed DISPLAY. Clearing display_ makes a second stop leave DISPLAY
// alone.
void XSession::stop() {
    windowManager_.stop();
    server_.stop();
    if (!display_.empty()) {
        if (oldDisplay_)
            ::setenv("DISPLAY", oldDisplay_->c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }
    display_.clear();
}

// Gives one pid per managed window that carries _NET_WM_PID, in client-list order, so a process
// with two windows appears twice. The result is empty when the connection or the list read fails.
std::vector<pid_t> XSession::managedPids() const {
    Connection connection(display_);
    std::vector<pid_t> pids;
    if (!connection.ewmhReady) return pids;
    xcb_ewmh_get_windows_reply_t list;
    if (!xcb_ewmh_get_client_list_reply(&connection.ewmh, xcb_ewmh_get_client_list(&connection.ewmh, 0), &list,
                                        nullptr)) {
        return pids;
    }
    for (uint32_t i = 0; i < list.windows_len; ++i) {
        uint32_t pid = 0;
        if (xcb_ewmh_get_wm_pid_reply(&connection.ewmh, xcb_ewmh_get_wm_pid(&connection.ewmh, list.windows[i]), &pid,
                                      nullptr)) {
            pids.push_back(static_cast<pid_t>(pid));
        }
    }
    xcb_ewmh_get_windows_reply_wipe(&list);
    return pids;
}

}  // namespace halvorn::testing
