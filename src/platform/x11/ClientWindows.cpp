/*
 * Reads EWMH and ICCCM properties of X client windows through xcb. describe and icons send every
 * request for a batch of windows before taking any reply, so the replies arrive in one pass rather
 * than one round trip each. Each reply passes through takeReply, which gives null on an error or
 * an unset property; cardinals and bytes then give empty views for null or wrong-format replies,
 * so a missing property simply reads as empty. The reader borrows the connection and interns
 * _GTK_APPLICATION_ID once, when it is built.
 */
#include "ClientWindows.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "WmIcon.h"

namespace halvorn::x11 {

namespace {

// Property lengths are in 32-bit units. Icons get room for several large pictures; anything
// longer is cut and its last picture dropped by the icon parser.
constexpr uint32_t kShortProperty = 256;
// Lengths are in 32-bit units, so this allows 4,194,304 units, or 16 MiB; one 256 by 256 picture
// takes 65,538 units (width, height and one unit per pixel).
constexpr uint32_t kIconProperty = 1u << 22;

using PropertyReply = XcbPointer<xcb_get_property_reply_t>;

// The reply and the error are both owned here, so the error is freed whichever way the function
// returns; a type of XCB_NONE means the window does not have the property.
PropertyReply takeReply(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    PropertyReply reply(xcb_get_property_reply(c, cookie, &error));
    XcbPointer<xcb_generic_error_t> ownedError(error);
    if (error != nullptr || !reply || reply->type == XCB_NONE) return nullptr;
    return reply;
}

std::span<const uint32_t> cardinals(const PropertyReply& reply) {
    if (!reply || reply->format != 32) return {};
    // The value length is in bytes, so dividing by 4 counts 32-bit items; the span points into the
    // reply and is valid only while the reply lives.
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return {data, static_cast<size_t>(xcb_get_property_value_length(reply.get())) / 4};
}

// Strings use format 8; like cardinals, the view ends with the reply.
std::string_view bytes(const PropertyReply& reply) {
    if (!reply || reply->format != 8) return {};
    return {static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<size_t>(xcb_get_property_value_length(reply.get()))};
}

xcb_get_property_cookie_t request(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                  uint32_t length) {
    // Delete is 0, so the property stays on the window; offset 0 with a length in 32-bit units
    // caps how much the server returns.
    return xcb_get_property(c, 0, window, property, type, 0, length);
}

}  // namespace

ClientWindowReader::ClientWindowReader(XcbConnection& connection) : connection_(connection) {
    gtkApplicationId_ = intern("_GTK_APPLICATION_ID");
}

xcb_atom_t ClientWindowReader::intern(const char* name) {
    auto* c = connection_.get();
    XcbPointer<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

std::vector<xcb_window_t> ClientWindowReader::clientList(bool stacking) {
    auto* ewmh = connection_.ewmh();
    const xcb_atom_t atom = stacking ? ewmh->_NET_CLIENT_LIST_STACKING : ewmh->_NET_CLIENT_LIST;
    const auto reply = takeReply(connection_.get(),
                                 request(connection_.get(), connection_.root(), atom, XCB_ATOM_WINDOW, UINT32_MAX / 4));
    const auto list = cardinals(reply);
    return {list.begin(), list.end()};
}

std::optional<xcb_window_t> ClientWindowReader::activeWindow() {
    const auto reply = takeReply(
        connection_.get(),
        request(connection_.get(), connection_.root(), connection_.ewmh()->_NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW, 1));
    const auto value = cardinals(reply);
    // An active window of XCB_NONE means nothing has focus.
    if (value.empty() || value[0] == XCB_NONE) return std::nullopt;
    return value[0];
}

std::optional<int32_t> ClientWindowReader::pidOf(xcb_window_t window) {
    const auto reply = takeReply(
        connection_.get(), request(connection_.get(), window, connection_.ewmh()->_NET_WM_PID, XCB_ATOM_CARDINAL, 1));
    const auto value = cardinals(reply);
    // A pid of 0, or one too large for int32_t, is treated as absent.
    if (value.empty() || value[0] == 0 || value[0] > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value[0]);
}

std::vector<ClientWindow> ClientWindowReader::describe(const std::vector<xcb_window_t>& windows) {
    auto* c = connection_.get();
    auto* ewmh = connection_.ewmh();
    struct Cookies {
        xcb_get_property_cookie_t pid, type, state, wmClass, gtkId;
    };
    std::vector<Cookies> cookies;
    cookies.reserve(windows.size());
    // Every request is sent before any reply is read; cookies[i] belongs to windows[i].
    for (const auto window : windows) {
        cookies.push_back({
            request(c, window, ewmh->_NET_WM_PID, XCB_ATOM_CARDINAL, 1),
            request(c, window, ewmh->_NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, kShortProperty),
            request(c, window, ewmh->_NET_WM_STATE, XCB_ATOM_ATOM, kShortProperty),
            request(c, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, kShortProperty),
            request(c, window, gtkApplicationId_, ewmh->UTF8_STRING, kShortProperty),
        });
    }
    // The window types EWMH defines; an atom not in this list is skipped, and the next atom in the
    // window's list is checked.
    const xcb_atom_t knownTypes[] = {
        ewmh->_NET_WM_WINDOW_TYPE_DESKTOP,      ewmh->_NET_WM_WINDOW_TYPE_DOCK,
        ewmh->_NET_WM_WINDOW_TYPE_TOOLBAR,      ewmh->_NET_WM_WINDOW_TYPE_MENU,
        ewmh->_NET_WM_WINDOW_TYPE_UTILITY,      ewmh->_NET_WM_WINDOW_TYPE_SPLASH,
        ewmh->_NET_WM_WINDOW_TYPE_DIALOG,       ewmh->_NET_WM_WINDOW_TYPE_DROPDOWN_MENU,
        ewmh->_NET_WM_WINDOW_TYPE_POPUP_MENU,   ewmh->_NET_WM_WINDOW_TYPE_TOOLTIP,
        ewmh->_NET_WM_WINDOW_TYPE_NOTIFICATION, ewmh->_NET_WM_WINDOW_TYPE_COMBO,
        ewmh->_NET_WM_WINDOW_TYPE_DND,          ewmh->_NET_WM_WINDOW_TYPE_NORMAL,
    };
    std::vector<ClientWindow> described;
    described.reserve(windows.size());
    for (size_t i = 0; i < windows.size(); ++i) {
        ClientWindow info;
        info.window = windows[i];
        const auto pid = takeReply(c, cookies[i].pid);
        if (const auto value = cardinals(pid); !value.empty() && value[0] != 0 && value[0] <= INT32_MAX) {
            info.pid = static_cast<int32_t>(value[0]);
        }
        // The type list is in order of preference: the first type we know decides.
        const auto type = takeReply(c, cookies[i].type);
        // A window with no type, or with only unknown types, stays normal; an unknown atom
        // followed by the dialog type makes the window not normal.
        info.normal = true;
        for (const auto atom : cardinals(type)) {
            if (std::find(std::begin(knownTypes), std::end(knownTypes), atom) != std::end(knownTypes)) {
                info.normal = atom == ewmh->_NET_WM_WINDOW_TYPE_NORMAL;
                break;
            }
        }
        const auto state = takeReply(c, cookies[i].state);
        const auto states = cardinals(state);
        info.skipTaskbar = std::find(states.begin(), states.end(), ewmh->_NET_WM_STATE_SKIP_TASKBAR) != states.end();
        // WM_CLASS holds two NUL-terminated strings: instance, then class.
        const auto wmClass = takeReply(c, cookies[i].wmClass);
        const auto classText = bytes(wmClass);
        // For "term\0Term\0" the instance is "term" and the class "Term"; with no NUL, the whole
        // text is the instance and the class stays empty.
        const auto split = classText.find('\0');
        info.instance = std::string(classText.substr(0, split));
        if (split != std::string_view::npos) {
            const auto rest = classText.substr(split + 1);
            info.className = std::string(rest.substr(0, rest.find('\0')));
        }
        const auto gtkId = takeReply(c, cookies[i].gtkId);
        const auto gtkText = bytes(gtkId);
        // Cut at the first NUL, if any; empty when the window has no GTK id.
        info.gtkApplicationId = std::string(gtkText.substr(0, gtkText.find('\0')));
        described.push_back(std::move(info));
    }
    return described;
}

std::vector<QImage> ClientWindowReader::icons(const std::vector<xcb_window_t>& windows) {
    auto* c = connection_.get();
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (const auto window : windows) {
        cookies.push_back(request(c, window, connection_.ewmh()->_NET_WM_ICON, XCB_ATOM_CARDINAL, kIconProperty));
    }
    std::vector<QImage> images;
    images.reserve(windows.size());
    // The reply is a temporary that lives until the end of the full expression, so the span stays
    // valid while largestWmIcon reads it; a window without an icon gives an empty span.
    for (const auto cookie : cookies) images.push_back(largestWmIcon(cardinals(takeReply(c, cookie))));
    return images;
}

}  // namespace halvorn::x11
