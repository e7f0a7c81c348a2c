#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <QByteArray>
#include <QImage>

namespace halvorn {

// The picture squeezed into a 64 x 64 square (not keeping its aspect ratio), as PNG bytes.
std::optional<QByteArray> customIconPng(const QImage& picture);

// Why an import did not happen.
enum class CustomIconImportFailure {
    fileMissing,  // the chosen file is not there
    unreadable,   // it cannot be opened or read (rights, a folder, an I/O error)
    unsupported,  // no image reader knows its format
    damaged,      // a known format whose content cannot be decoded
    cannotSave,   // the converted icon cannot be written to its place
};

struct CustomIconImportResult {
    std::optional<CustomIconImportFailure> failure;  // none: the icon is in place

    explicit operator bool() const { return !failure; }
    bool operator==(const CustomIconImportResult&) const = default;
};

// Reads an image file (PNG, JPEG, SVG, ICNS, ...), converts it as above and writes it to
// `destination` atomically. On failure any earlier file stays as it was.
CustomIconImportResult importCustomIcon(const std::filesystem::path& source, const std::filesystem::path& destination);

// What the console tells the user when an import into `destination` failed, e.g.
// "导入失败：不支持该图片格式".
std::string customIconImportFailureText(CustomIconImportFailure failure, const std::filesystem::path& destination);

}  // namespace halvorn
