/*
 * Follows the portal's color-scheme setting as a panel shade. The constructor subscribes to
 * SettingChanged and sends one asynchronous Read. Both the reply and later change signals pass
 * through unwrapped and shadeOf into setShade, which emits changed only when the shade really
 * differs. With no bus connection nothing is asked, and the shade stays unknown.
 */
#include "xdg/DesktopColorScheme.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace halvorn {

namespace {

QString latin1(const char* text) { return QString::fromLatin1(text); }

// Portals before the newer ReadOne method answer Read with the value wrapped twice.
QVariant unwrapped(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
    return value;
}

}  // namespace

DesktopColorScheme::DesktopColorScheme(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
    if (!bus_.isConnected()) return;
    // Subscribing before the Read is sent means a change made while the read is in flight is still
    // heard.
    bus_.connect(latin1(service), latin1(path), latin1(interface), QStringLiteral("SettingChanged"), this,
                 SLOT(settingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read =
        QDBusMessage::createMethodCall(latin1(service), latin1(path), latin1(interface), QStringLiteral("Read"));
    read << latin1(appearanceNamespace) << latin1(colorSchemeKey);
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(read), this);
    // The watcher deletes itself once handled. An error reply, an empty reply or a non-number
    // leaves the shade as it was, whereas settingChanged turns a non-number into unknown.
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending] {
        pending->deleteLater();
        const QDBusMessage reply = pending->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
        const QVariant value = unwrapped(reply.arguments().first());
        bool isNumber = false;
        const uint scheme = value.toUInt(&isNumber);
        if (isNumber) setShade(shadeOf(scheme));
    });
}

// 0, 3 or any other value falls to unknown.
PanelShade DesktopColorScheme::shadeOf(uint colorScheme) {
    switch (colorScheme) {
        case 1: return PanelShade::dark;
        case 2: return PanelShade::light;
        default: return PanelShade::unknown;
    }
}

void DesktopColorScheme::settingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    if (group != latin1(appearanceNamespace) || key != latin1(colorSchemeKey)) return;
    bool isNumber = false;
    const uint scheme = unwrapped(value.variant()).toUInt(&isNumber);
    setShade(isNumber ? shadeOf(scheme) : PanelShade::unknown);
}

void DesktopColorScheme::setShade(PanelShade shade) {
    // The equality check stops a repeat of the same scheme, such as a Read reply arriving after a
    // matching SettingChanged, from emitting twice.
    if (shade == shade_) return;
    shade_ = shade;
    emit changed();
}

}  // namespace halvorn
