// A minimal X client for the workspace tests: one window with the given class, type and state,
// owned by this process, kept until the process is killed.
//
//   halvorn_x11_test_client CLASS [--type normal|dock|none] [--skip-taskbar] [--icons]
#include <unistd.h>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string windowClass = argv[1];
    std::string type = "normal";
    bool skipTaskbar = false;
    bool icons = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--type" && i + 1 < argc)
            type = argv[++i];
        else if (arg == "--skip-taskbar")
            skipTaskbar = true;
        else if (arg == "--icons")
            icons = true;
    }
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) return 3;
    xcb_ewmh_connection_t ewmh;
    if (!xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(c, &ewmh), nullptr)) return 4;
    xcb_screen_t* screen = ewmh.screens[screenNumber];

    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 10, 10, 200, 120, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    // WM_CLASS: instance and class, each NUL-terminated; the instance is the class in lowercase.
    std::string instance = windowClass;
    for (char& ch : instance) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const std::string classValue = instance + '\0' + windowClass + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(classValue.size()), classValue.data());
    xcb_ewmh_set_wm_name(&ewmh, window, static_cast<uint32_t>(windowClass.size()), windowClass.c_str());
    xcb_ewmh_set_wm_pid(&ewmh, window, static_cast<uint32_t>(::getpid()));
    if (type == "normal") {
        xcb_atom_t atom = ewmh._NET_WM_WINDOW_TYPE_NORMAL;
        xcb_ewmh_set_wm_window_type(&ewmh, window, 1, &atom);
    } else if (type == "dock") {
        xcb_atom_t atom = ewmh._NET_WM_WINDOW_TYPE_DOCK;
        xcb_ewmh_set_wm_window_type(&ewmh, window, 1, &atom);
    }
    if (skipTaskbar) {
        xcb_atom_t atom = ewmh._NET_WM_STATE_SKIP_TASKBAR;
        xcb_ewmh_set_wm_state(&ewmh, window, 1, &atom);
    }
    if (icons) {
        // A 16 x 16 blue picture, then a 32 x 32 green one: the larger should be chosen.
        std::vector<uint32_t> value{16, 16};
        value.insert(value.end(), 16 * 16, 0xff0000ffu);
        value.push_back(32);
        value.push_back(32);
        value.insert(value.end(), 32 * 32, 0xff00ff00u);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, ewmh._NET_WM_ICON, XCB_ATOM_CARDINAL, 32,
                            static_cast<uint32_t>(value.size()), value.data());
    }
    xcb_map_window(c, window);
    xcb_flush(c);
    // Stay until killed or until the server closes the connection.
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) std::free(event);
    xcb_ewmh_connection_wipe(&ewmh);
    xcb_disconnect(c);
    return 0;
}
