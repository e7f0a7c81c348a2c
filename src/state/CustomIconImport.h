#pragma once

#include <filesystem>
#include <optional>

#include <QByteArray>
#include <QImage>

namespace halvorn {

// The picture squeezed into a 64 x 64 square (not keeping its aspect ratio), as PNG bytes.
std::optional<QByteArray> customIconPng(const QImage& picture);

// Reads an image file (PNG, JPEG, SVG, ICNS, ...), converts it as above and writes it to
// `destination` atomically. False, leaving any earlier file as it was, when any step fails.
bool importCustomIcon(const std::filesystem::path& source, const std::filesystem::path& destination);

}  // namespace halvorn
