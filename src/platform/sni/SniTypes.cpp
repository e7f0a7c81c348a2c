/*
 * Converts images to and from the StatusNotifierItem pixmap form: width, height and ARGB32 pixels
 * in network byte order. It also registers the tray item's bus types with Qt's D-Bus marshalling.
 * The stream operators write and read each structure in its field order. ToolTip nests a list of
 * IconPixmap, so both types are registered before a tooltip is sent.
 */
#include "SniTypes.h"

#include <QDBusMetaType>
#include <QtEndian>

namespace halvorn::sni {

IconPixmap toIconPixmap(const QImage& image) {
    // Converting to ARGB32 first makes each pixel one native-endian 32-bit word, whatever the
    // source format.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    IconPixmap pixmap{argb.width(), argb.height(), QByteArray()};
    pixmap.bytes.resize(static_cast<qsizetype>(argb.width()) * argb.height() * 4);
    auto* out = reinterpret_cast<uint32_t*>(pixmap.bytes.data());
    // The bytes are packed with no padding at line ends, unlike QImage scan lines, hence the copy
    // line by line.
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const uint32_t*>(argb.constScanLine(y));
        // qToBigEndian puts each word's bytes in A, R, G, B order on any host.
        for (int x = 0; x < argb.width(); ++x) *out++ = qToBigEndian(line[x]);
    }
    return pixmap;
}

QImage fromIconPixmap(const IconPixmap& pixmap) {
    // Empty or mismatched data gives a null image, e.g. a 2×2 pixmap must have exactly 16 bytes.
    if (pixmap.width <= 0 || pixmap.height <= 0 ||
        pixmap.bytes.size() != static_cast<qsizetype>(pixmap.width) * pixmap.height * 4) {
        return {};
    }
    QImage image(pixmap.width, pixmap.height, QImage::Format_ARGB32);
    const auto* in = reinterpret_cast<const uint32_t*>(pixmap.bytes.constData());
    for (int y = 0; y < pixmap.height; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < pixmap.width; ++x) line[x] = qFromBigEndian(*in++);
    }
    return image;
}

void registerTypes() {
    // Registered only once, through a function-local static, like the dbusmenu types.
    static const bool registered = [] {
        qDBusRegisterMetaType<IconPixmap>();
        qDBusRegisterMetaType<IconPixmapList>();
        qDBusRegisterMetaType<ToolTip>();
        return true;
    }();
    (void)registered;
}

}  // namespace halvorn::sni

QDBusArgument& operator<<(QDBusArgument& argument, const halvorn::sni::IconPixmap& pixmap) {
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.bytes;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, halvorn::sni::IconPixmap& pixmap) {
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.bytes;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const halvorn::sni::ToolTip& toolTip) {
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.iconPixmaps << toolTip.title << toolTip.description;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, halvorn::sni::ToolTip& toolTip) {
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.iconPixmaps >> toolTip.title >> toolTip.description;
    argument.endStructure();
    return argument;
}
