#pragma once

#include <cstdint>
#include <span>

#include <QImage>

namespace halvorn::x11 {

// The largest picture in a _NET_WM_ICON value: a sequence of (width, height, width x height
// non-premultiplied ARGB pixels). The value comes from another client, so every size is checked
// against what is really there; a malformed tail ends the scan. Null when there is no picture.
QImage largestWmIcon(std::span<const uint32_t> value);

}  // namespace halvorn::x11
