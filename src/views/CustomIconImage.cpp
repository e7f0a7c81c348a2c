/*
 * Reads the file anew on each call. Only SVG or SVGZ images, as detected from the file, are
 * decoded at the requested size, and only when that size is valid.
 */
#include "CustomIconImage.h"

#include <QImageReader>

namespace halvorn {

QImage readCustomIconImage(const std::optional<std::string>& path, const QSize& pixelSize) {
    if (!path) return QImage();
    QImageReader reader(QString::fromStdString(*path));
    const QByteArray format = reader.format();
    if ((format == "svg" || format == "svgz") && pixelSize.isValid()) reader.setScaledSize(pixelSize);
    return reader.read();
}

}  // namespace halvorn
