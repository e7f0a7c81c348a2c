/*
 * Turns a chosen image file into the custom icon. importCustomIcon checks the source path, decodes
 * it with QImageReader and hands the picture to customIconPng, which draws it into a transparent
 * 64 x 64 square and encodes that as PNG. The bytes are then written to the destination in one
 * atomic step. Each step that can fail maps to one CustomIconImportFailure, and
 * customIconImportFailureText turns that into a message translated in the "Settings" context.
 */
#include "CustomIconImport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QPainter>

#include "posix/AtomicFile.h"

namespace halvorn {

namespace {

// Called only after a failed read; an error value the switch does not name falls through to
// damaged.
CustomIconImportFailure readFailure(const QImageReader& reader) {
    switch (reader.error()) {
        case QImageReader::FileNotFoundError: return CustomIconImportFailure::fileMissing;
        case QImageReader::DeviceError: return CustomIconImportFailure::unreadable;
        case QImageReader::UnsupportedFormatError: return CustomIconImportFailure::unsupported;
        case QImageReader::InvalidDataError:
        case QImageReader::UnknownError: return CustomIconImportFailure::damaged;
    }
    return CustomIconImportFailure::damaged;
}

}  // namespace

std::optional<QByteArray> customIconPng(const QImage& picture) {
    if (picture.isNull()) return std::nullopt;
    // The square starts fully transparent, so wherever the picture has alpha the PNG stays clear.
    QImage square(64, 64, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    {
        QPainter painter(&square);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Drawing into the whole rectangle stretches the picture, e.g. a 128 x 32 image becomes 64
        // x 64, a quarter of its width and twice its height.
        painter.drawImage(QRectF(0, 0, 64, 64), picture);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed encode and an empty buffer both give no result, which importCustomIcon reports as
    // damaged.
    if (!square.save(&buffer, "PNG") || bytes.isEmpty()) return std::nullopt;
    return bytes;
}

CustomIconImportResult importCustomIcon(const std::filesystem::path& source, const std::filesystem::path& destination) {
    std::error_code error;
    // The error_code overload does not throw; when the check itself fails, error is set, the path
    // is not called missing, and the reader below decides.
    if (!std::filesystem::exists(source, error) && !error) return {CustomIconImportFailure::fileMissing};
    // A folder opens as a device but reads as nothing.
    if (std::filesystem::is_directory(source, error)) return {CustomIconImportFailure::unreadable};
    QImageReader reader(QString::fromStdString(source.string()));
    // Applies the file's orientation metadata before the picture is squeezed.
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull()) return {readFailure(reader)};
    const auto png = customIconPng(picture);
    if (!png) return {CustomIconImportFailure::damaged};
    // The destination is touched only after decoding and encoding both succeeded; the QByteArray's
    // data and size are passed as a non-owning string_view.
    if (!writeFileAtomically(destination, std::string_view(png->constData(), static_cast<size_t>(png->size())))) {
        return {CustomIconImportFailure::cannotSave};
    }
    // A result with no failure converts to true.
    return {};
}

namespace {

// Looks the source text up in the Settings context and returns the translation as a UTF-8
// std::string.
std::string translated(const char* source) { return QCoreApplication::translate("Settings", source).toStdString(); }

}  // namespace

std::string customIconImportFailureText(CustomIconImportFailure failure, const std::filesystem::path& destination) {
    switch (failure) {
        case CustomIconImportFailure::fileMissing:
            return translated(QT_TRANSLATE_NOOP("Settings", "导入失败：找不到所选文件"));
        case CustomIconImportFailure::unreadable:
            return translated(QT_TRANSLATE_NOOP("Settings", "导入失败：无法读取所选文件（没有读取权限或不是文件）"));
        case CustomIconImportFailure::unsupported:
            return translated(
                QT_TRANSLATE_NOOP("Settings", "导入失败：不支持该图片格式，请选择 PNG、JPG、SVG 或 ICNS"));
        case CustomIconImportFailure::damaged:
            return translated(QT_TRANSLATE_NOOP("Settings", "导入失败：图片内容已损坏，无法解码"));
        case CustomIconImportFailure::cannotSave:
            // A destination with no parent folder, e.g. a bare file name, gets a message without a
            // path; otherwise the parent folder fills %1.
            if (destination.parent_path().empty())
                return translated(QT_TRANSLATE_NOOP("Settings", "导入失败：没有可保存图标的数据目录"));
            return QCoreApplication::translate("Settings", "导入失败：无法把图标保存到 %1")
                .arg(QString::fromStdString(destination.parent_path().string()))
                .toStdString();
    }
    // Reached only for a failure value outside the enumerators.
    return translated(QT_TRANSLATE_NOOP("Settings", "导入失败"));
}

}  // namespace halvorn
