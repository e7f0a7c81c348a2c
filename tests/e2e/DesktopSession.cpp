/*
 * Helpers for end-to-end desktop tests: a user environment and a tint2 panel configuration, small
 * file utilities, read-only queries of an X server over xcb, pointer input through xdotool, and
 * pixel comparisons of screenshots. Each X query opens its own Connection to the named display,
 * interns the atoms it needs and disconnects on return, so the queries share no state and may be
 * called in any order. A failed connection gives an empty result: an empty list, a null image, or
 * 0. xcb replies are allocated with malloc and are held in unique_ptr with std::free, so every
 * return path releases them.
 */
#include "DesktopSession.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <thread>

#include "ChildProcess.h"

namespace halvorn::testing {

std::map<std::string, std::string> userEnvironment(const std::filesystem::path& home,
                                                   const std::filesystem::path& runtime, const std::string& display,
                                                   const std::string& busAddress) {
    // The XDG folders are derived from `home`; for example, home /tmp/h gives XDG_CONFIG_HOME
    // /tmp/h/.config and XDG_CACHE_HOME /tmp/h/.cache.
    return {{"HOME", home.string()},
            {"XDG_CONFIG_HOME", (home / ".config").string()},
            {"XDG_DATA_HOME", (home / ".local/share").string()},
            {"XDG_CACHE_HOME", (home / ".cache").string()},
            {"XDG_RUNTIME_DIR", runtime.string()},
            {"DISPLAY", display},
            {"DBUS_SESSION_BUS_ADDRESS", busAddress},
            {"NO_AT_BRIDGE", "1"},
            {"GSETTINGS_BACKEND", "memory"},
            {"LC_ALL", "C.UTF-8"}};
}

std::string tint2TrayPanel(std::string_view edge) {
    // `edge` is spliced in unchecked, so "bottom" yields the line "panel_position = bottom center
    // horizontal". panel_items = S leaves the tray as the panel's only item.
    return R"(
rounded = 0
border_width = 0
background_color = #2b303b 100
border_color = #000000 0

panel_items = S
panel_size = 100% 30
panel_margin = 0 0
panel_padding = 4 0 4
panel_position = )" +
           std::string(edge) +
           R"( center horizontal
panel_layer = top
panel_background_id = 1
wm_menu = 0
panel_dock = 0
strut_policy = follow_size
systray_padding = 4 2 4
systray_background_id = 0
systray_icon_size = 22
systray_sort = ascending
)";
}

void makePrivateFolder(const std::filesystem::path& path) {
    std::filesystem::create_directories(path);
    // create_directories does not fail on an existing folder, and `replace` then sets the mode to
    // exactly owner_all, dropping any group or other bits the folder already had.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream flushes and closes at the end of the statement. A file that cannot be
    // opened is skipped without any error.
    std::ofstream(path) << text;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    // If the file cannot be opened, the first iterator already equals the end, so the result is an
    // empty string.
    return {std::istreambuf_iterator<char>(in), {}};
}

namespace {

// xcb_connect returns a connection object even when it fails, in an error state that ok() reports,
// so the destructor always has a handle to disconnect. screen() takes the first root screen from
// the setup.
struct Connection {
    explicit Connection(const std::string& display) : c(xcb_connect(display.c_str(), nullptr)) {}
    ~Connection() { xcb_disconnect(c); }
    bool ok() const { return xcb_connection_has_error(c) == 0; }
    xcb_screen_t* screen() const { return xcb_setup_roots_iterator(xcb_get_setup(c)).data; }
    xcb_connection_t* c;
};

// only_if_exists is 0, so the server creates the atom if it is missing. A failed request gives
// XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Reads at most 1024 32-bit units (4096 bytes) from offset 0, so longer values are cut short. A
// missing property reports type NONE and gives empty bytes. A property of another type returns no
// data, which also gives empty bytes.
QByteArray property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 1024), nullptr), &std::free);
    if (!reply || reply->type == XCB_ATOM_NONE) return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

}  // namespace

std::vector<WindowInfo> listWindows(const std::string& display) {
    std::vector<WindowInfo> windows;
    Connection connection(display);
    if (!connection.ok()) return windows;
    xcb_connection_t* c = connection.c;
    const xcb_window_t root = connection.screen()->root;
    const xcb_atom_t netWmName = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    const xcb_atom_t netWmPid = atom(c, "_NET_WM_PID");

    // Depth-first walk over (window, parent) pairs. The root seeds the stack with no parent, and
    // the root itself is never recorded.
    std::vector<std::pair<xcb_window_t, xcb_window_t>> pending{{root, XCB_WINDOW_NONE}};
    while (!pending.empty()) {
        const auto [window, parent] = pending.back();
        pending.pop_back();
        if (window != root) {
            WindowInfo info;
            info.id = window;
            info.parent = parent;
            info.topLevel = parent == root;
            std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &std::free);
            std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
                xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
            std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> origin(
                xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr),
                &std::free);
            // The child query comes after this point, so a window that vanished also drops its
            // whole subtree.
            if (!attributes || !geometry || !origin) continue;  // gone meanwhile
            info.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            info.overrideRedirect = attributes->override_redirect != 0;
            // translate_coordinates gives the window's origin in root coordinates. The geometry
            // reply supplies only the size, because its x and y are relative to the parent.
            info.geometry = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
            QByteArray name = property(c, window, netWmName, utf8);
            // Falls back to the legacy Latin-1 WM_NAME when there is no UTF-8 _NET_WM_NAME.
            if (name.isEmpty()) name = property(c, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
            info.name = QString::fromUtf8(name);
            const QByteArray windowClass = property(c, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
            // WM_CLASS is instance then class, each NUL-terminated. For example, "xterm\0XTerm\0"
            // splits into "xterm", "XTerm", "", so parts[1] is "XTerm".
            const QList<QByteArray> parts = windowClass.split('\0');
            info.windowClass = parts.size() > 1 ? QString::fromUtf8(parts[1]) : QString();
            const QByteArray pid = property(c, window, netWmPid, XCB_ATOM_CARDINAL);
            // A 32-bit CARDINAL arrives as 4 bytes in the client's byte order. Any other size
            // leaves pid at 0.
            if (pid.size() == 4) std::memcpy(&info.pid, pid.constData(), 4);
            windows.push_back(info);
        }
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
        // A failed tree query leaves this window recorded but its children unvisited.
        if (!tree) continue;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        // Pushed in reverse so that the stack hands them out bottom first.
        for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i)
            pending.push_back({children[i], window});
    }
    return windows;
}

QImage screenshot(const std::string& display) {
    Connection connection(display);
    if (!connection.ok()) return {};
    xcb_screen_t* screen = connection.screen();
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(connection.c,
                            xcb_get_image(connection.c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                          screen->width_in_pixels, screen->height_in_pixels, ~0u),
                            nullptr),
        &std::free);
    // Only depth 24 is handled. Any other depth gives a null image.
    if (!reply || reply->depth != 24) return {};
    // Depth 24 comes as 32 bits a pixel, blue first: Qt's RGB32 on a little-endian machine.
    const int width = screen->width_in_pixels;
    const int height = screen->height_in_pixels;
    // Guards against a short reply; for example, 1920x1080 needs 8294400 bytes.
    if (xcb_get_image_data_length(reply.get()) < width * height * 4) return {};
    // The QImage only wraps the reply's buffer, which is freed when `reply` leaves scope, so
    // copy() takes an owned duplicate first.
    return QImage(xcb_get_image_data(reply.get()), width, height, width * 4, QImage::Format_RGB32).copy();
}

uint32_t activeWindow(const std::string& display) {
    Connection connection(display);
    if (!connection.ok()) return 0;
    const QByteArray value =
        property(connection.c, connection.screen()->root, atom(connection.c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    uint32_t active = 0;
    // Stays 0 when the property is missing or is not a single window id.
    if (value.size() == 4) std::memcpy(&active, value.constData(), 4);
    return active;
}

uint32_t selectionOwner(const std::string& display, const std::string& selection) {
    Connection connection(display);
    if (!connection.ok()) return 0;
    // The reply is freed by hand below. std::free accepts null, and a selection with no owner
    // reports XCB_NONE, which is 0.
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
        connection.c, xcb_get_selection_owner(connection.c, atom(connection.c, selection.c_str())), nullptr);
    const uint32_t owner = reply ? reply->owner : 0;
    std::free(reply);
    return owner;
}

bool xdotool(const std::string& display, const std::vector<std::string>& arguments) {
    // The pid and the per-process run count give each call its own scratch working folder, which
    // is removed afterwards with errors ignored.
    static int runs = 0;
    const auto scratch = std::filesystem::temp_directory_path() /
                         ("halvorn-xdotool-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
    std::filesystem::create_directories(scratch);
    // The environment map holds only DISPLAY, and the run is limited to ten seconds.
    const ProgramResult result =
        runProgram("/usr/bin/xdotool", arguments, {{"DISPLAY", display}}, scratch, std::chrono::seconds(10));
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return result.exitStatus == 0;
}

// The xdotool result is discarded, so a failed click goes unnoticed by the caller.
void click(const std::string& display, QPoint at, int button) {
    // No --sync: it waits for a motion that never comes when the pointer is already there. The
    // server handles the move and the click in order anyway.
    xdotool(display, {"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", std::to_string(button)});
}

QRect changedArea(const QImage& before, const QImage& after, QRect area) {
    QRect changed;
    // `area` is clipped to both images. If they do not overlap, the loops never run and a null
    // QRect comes back.
    area = area.intersected(before.rect()).intersected(after.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // OR-ing with a null QRect returns the other operand, so the box grows pixel by pixel.
            // For example, differences at (3,4) and (10,2) give QRect(3,2,8,3).
            if (before.pixel(x, y) != after.pixel(x, y)) changed |= QRect(x, y, 1, 1);
        }
    }
    return changed;
}

int colourCount(const QImage& image, QRect area) {
    // Distinct QRgb values are counted, alpha included. An empty or fully clipped area gives 0.
    std::set<QRgb> colours;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) colours.insert(image.pixel(x, y));
    }
    return static_cast<int>(colours.size());
}

}  // namespace halvorn::testing
