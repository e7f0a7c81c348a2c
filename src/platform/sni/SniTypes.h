#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>

namespace halvorn::sni {

// One picture as a StatusNotifierItem carries it: ARGB32 pixels in network byte order.
struct IconPixmap {
    int width = 0;
    int height = 0;
    QByteArray bytes;
    bool operator==(const IconPixmap&) const = default;
};
using IconPixmapList = QList<IconPixmap>;

struct ToolTip {
    QString iconName;
    IconPixmapList iconPixmaps;
    QString title;
    QString description;
};

// The picture at its own pixel size, unpadded.
IconPixmap toIconPixmap(const QImage& image);
QImage fromIconPixmap(const IconPixmap& pixmap);

// Makes the types known to Qt's D-Bus marshalling; safe to call more than once.
void registerTypes();

}  // namespace halvorn::sni

QDBusArgument& operator<<(QDBusArgument& argument, const halvorn::sni::IconPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, halvorn::sni::IconPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const halvorn::sni::ToolTip& toolTip);
const QDBusArgument& operator>>(const QDBusArgument& argument, halvorn::sni::ToolTip& toolTip);

Q_DECLARE_METATYPE(halvorn::sni::IconPixmap)
Q_DECLARE_METATYPE(halvorn::sni::ToolTip)
