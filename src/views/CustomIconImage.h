#pragma once

#include <optional>
#include <string>

#include <QImage>
#include <QSize>

namespace halvorn {

// The user's custom icon as the main icon and its preview show it. Vector images are read at
// `pixelSize` (device pixels, the size they will be shown at) so they stay sharp; others at their
// own size. Read anew on every call: an import replaces the file under the same path. A null
// image when there is no path or the file is missing or unreadable.
QImage readCustomIconImage(const std::optional<std::string>& path, const QSize& pixelSize);

}  // namespace halvorn
