#include "CustomIconImport.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include "posix/AtomicFile.h"

namespace halvorn {

std::optional<QByteArray> customIconPng(const QImage& picture) {
    if (picture.isNull()) return std::nullopt;
    QImage square(64, 64, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    {
        QPainter painter(&square);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(QRectF(0, 0, 64, 64), picture);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!square.save(&buffer, "PNG") || bytes.isEmpty()) return std::nullopt;
    return bytes;
}

bool importCustomIcon(const std::filesystem::path& source, const std::filesystem::path& destination) {
    QImageReader reader(QString::fromStdString(source.string()));
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    const auto png = customIconPng(picture);
    if (!png) return false;
    return writeFileAtomically(destination, std::string_view(png->constData(), static_cast<size_t>(png->size())));
}

}  // namespace halvorn
