/*
 * Decides whether the tray bar behind an icon is light or dark. trayPanelShade opens a fresh X
 * connection and first asks the owner of the screen's tray selection for its declared foreground
 * colour, which it then inverts. Failing that, it samples the root window's pixels around the icon
 * and takes their median by luminance. Both paths end in shadeOfBackground, which compares the
 * sRGB relative luminance of a colour against a fixed threshold.
 */
#include "x11/TrayPanelShade.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "XcbHandles.h"

namespace halvorn::x11 {

namespace {

// Undoes the sRGB transfer curve for one channel in 0..1, giving linear light.
double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Weighted sum of the linear channels, from 0 for black to 1 for white.
double relativeLuminance(const QColor& colour) {
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// The only-if-exists flag is set, so a name no client has interned yields XCB_NONE rather than a
// new atom. Callers treat that as no tray.
xcb_atom_t atom(xcb_connection_t* connection, const std::string& name) {
    const XcbPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.c_str()), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

// The tray's normal foreground colour, when the tray sets one.
std::optional<QColor> trayForeground(XcbConnection& x) {
    xcb_connection_t* c = x.get();
    // One selection per screen, for example "_NET_SYSTEM_TRAY_S0" on screen 0.
    const xcb_atom_t selection = atom(c, "_NET_SYSTEM_TRAY_S" + std::to_string(x.screenNumber()));
    const xcb_atom_t colours = atom(c, "_NET_SYSTEM_TRAY_COLORS");
    if (selection == XCB_NONE || colours == XCB_NONE) return std::nullopt;
    const XcbPointer<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    // No owner means no tray is running, so there is no colour to read.
    if (!owner || owner->owner == XCB_NONE) return std::nullopt;
    // Asks for up to 12 32-bit values, four colours of three channels, although only the first
    // three values are used.
    const XcbPointer<xcb_get_property_reply_t> property(
        xcb_get_property_reply(c, xcb_get_property(c, 0, owner->owner, colours, XCB_ATOM_CARDINAL, 0, 12), nullptr));
    // At least three 32-bit values must be present before values[0..2] is read.
    if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) < 3 * 4) {
        return std::nullopt;
    }
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(property.get()));
    // Sixteen bits a channel: normal, error, warning and success colours, normal first.
    return QColor::fromRgba64(static_cast<quint16>(values[0]), static_cast<quint16>(values[1]),
                              static_cast<quint16>(values[2]));
}

// The median colour of a frame two pixels wide around `area`, read from the screen.
std::optional<QColor> colourAround(XcbConnection& x, const QRect& area) {
    xcb_connection_t* c = x.get();
    const xcb_screen_t* screen = x.ewmh()->screens[x.screenNumber()];
    // Example: a 16x16 area at (100,100) gives a 20x20 frame at (98,98), clipped to the screen,
    // which leaves a ring of 400 - 256 = 144 pixels.
    const QRect frame =
        area.adjusted(-2, -2, 2, 2).intersected(QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels));
    if (frame.width() < 3 || frame.height() < 3) return std::nullopt;
    // The image is read from the root window with all planes in the mask.
    const XcbPointer<xcb_get_image_reply_t> image(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, x.root(), static_cast<int16_t>(frame.x()),
                                          static_cast<int16_t>(frame.y()), static_cast<uint16_t>(frame.width()),
                                          static_cast<uint16_t>(frame.height()), ~0U),
                            nullptr));
    // Read as 32-bit pixels in the client's byte order, which is what true-colour screens serve.
    const size_t pixels = static_cast<size_t>(frame.width()) * static_cast<size_t>(frame.height());
    // Any other layout gives up rather than misreading pixels: a depth below 24, a length other
    // than four bytes a pixel, or MSB-first order.
    if (!image || image->depth < 24 || static_cast<size_t>(xcb_get_image_data_length(image.get())) != pixels * 4 ||
        xcb_get_setup(c)->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
        return std::nullopt;
    }
    const uint8_t* data = xcb_get_image_data(image.get());
    std::vector<QColor> ring;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            // Pixels inside the icon's own area are skipped, leaving only the ring. The ring is
            // thinner where the frame was clipped at the screen edge.
            if (area.contains(frame.x() + x, frame.y() + y)) continue;
            uint32_t pixel = 0;
            std::memcpy(&pixel, data + (static_cast<size_t>(y) * frame.width() + x) * 4, 4);
            // Only the low 24 bits are kept as RGB; the top byte is dropped.
            ring.push_back(QColor::fromRgb(pixel & 0xffffffU));
        }
    }
    // Empty when the area already covers the whole clipped frame, for example an area spanning the
    // entire screen.
    if (ring.empty()) return std::nullopt;
    // For an even count this takes the upper middle, so 144 pixels give index 72.
    auto middle = ring.begin() + static_cast<std::ptrdiff_t>(ring.size() / 2);
    std::nth_element(ring.begin(), middle, ring.end(),
                     [](const QColor& a, const QColor& b) { return relativeLuminance(a) < relativeLuminance(b); });
    return *middle;
}

}  // namespace

// Example: mid grey (0.5 per channel) linearises to about 0.214, which is not below 0.179, so the
// bar counts as light.
PanelShade shadeOfBackground(const QColor& background) {
    // Equal contrast with white and black at this luminance: (1 + 0.05) / (L + 0.05) = (L + 0.05) / 0.05.
    return relativeLuminance(background) < 0.179 ? PanelShade::dark : PanelShade::light;
}

PanelShade shadeBehindForeground(const QColor& foreground) {
    // Light text means a dark bar and dark text means a light bar, so the shade of the foreground
    // is flipped.
    return shadeOfBackground(foreground) == PanelShade::light ? PanelShade::dark : PanelShade::light;
}

// An invalid rectangle returns unknown without opening a connection. The connection opened here is
// closed when the function returns.
PanelShade trayPanelShade(const QRect& iconArea) {
    if (!iconArea.isValid()) return PanelShade::unknown;
    const std::unique_ptr<XcbConnection> x = XcbConnection::open();
    if (!x) return PanelShade::unknown;
    if (const std::optional<QColor> foreground = trayForeground(*x)) return shadeBehindForeground(*foreground);
    if (const std::optional<QColor> behind = colourAround(*x, iconArea)) return shadeOfBackground(*behind);
    return PanelShade::unknown;
}

}  // namespace halvorn::x11
