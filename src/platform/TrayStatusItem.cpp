/*
 * Presents one status item that forwards to a StatusNotifierItem on the session bus, or to an
 * XEmbed tray icon when there is no bus or the notifier is not shown. Pictures and tooltip are
 * kept here so that a tray icon made later starts with the latest ones. Signals from whichever
 * item is live are relayed, and hostChanged reaches the program only through retell, which filters
 * by panel shade.
 */
#include "TrayStatusItem.h"

#include <QDBusConnection>

#include "qt/SystemTrayStatusItem.h"
#include "sni/StatusNotifierItem.h"

namespace halvorn {

TrayStatusItem::TrayStatusItem(QObject* parent) : StatusItem(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a bus, notifierItem_ stays null, so every later forward skips it and only the tray
    // icon is used.
    if (!bus.isConnected()) {
        useFallback(true);
        return;
    }
    // Until the bus answers nothing shows; the answer picks the item or the fallback.
    notifierItem_ = std::make_unique<StatusNotifierItem>(bus);
    connect(notifierItem_.get(), &StatusItem::activated, this, &StatusItem::activated);
    connect(notifierItem_.get(), &StatusItem::contextMenuRequested, this, &StatusItem::contextMenuRequested);
    connect(notifierItem_.get(), &StatusItem::menuEntryChosen, this, &StatusItem::menuEntryChosen);
    connect(notifierItem_.get(), &StatusItem::hostChanged, this, &TrayStatusItem::retell);
    // The notifier's shown state drives the switch: not shown shows the tray icon, shown hides it.
    connect(notifierItem_.get(), &StatusNotifierItem::shownChanged, this, [this](bool shown) {
        useFallback(!shown);
        retell();
    });
}

void TrayStatusItem::retell() {
    // A host change that leaves the bar's shade as it was is not passed on.
    if (panelShade() == shade_) return;
    shade_ = panelShade();
    emit hostChanged();
}

TrayStatusItem::~TrayStatusItem() = default;

bool TrayStatusItem::notifierShown() const { return notifierItem_ && notifierItem_->isShown(); }

void TrayStatusItem::useFallback(bool fallback) {
    // The tray icon is made once and never destroyed, only hidden; it missed the earlier setters,
    // so it is given the stored pictures and tooltip.
    if (fallback && !trayIcon_) {
        trayIcon_ = std::make_unique<SystemTrayStatusItem>();
        connect(trayIcon_.get(), &StatusItem::activated, this, &StatusItem::activated);
        connect(trayIcon_.get(), &StatusItem::contextMenuRequested, this, &StatusItem::contextMenuRequested);
        connect(trayIcon_.get(), &StatusItem::hostChanged, this, &TrayStatusItem::retell);
        trayIcon_->setPictures(wide_, square_);
        trayIcon_->setToolTip(toolTip_);
    }
    if (trayIcon_) trayIcon_->setVisible(fallback);
    fallbackInUse_ = fallback;
}

void TrayStatusItem::setPictures(const ScaledPicture& wide, const ScaledPicture& square) {
    wide_ = wide;
    square_ = square;
    // Both items get the pictures, even the hidden one, so a switch shows current ones.
    if (notifierItem_) notifierItem_->setPictures(wide, square);
    if (trayIcon_) trayIcon_->setPictures(wide, square);
}

void TrayStatusItem::setToolTip(const StatusToolTip& tip) {
    // Set after every sample and snapshot; most leave it as it was.
    if (tip == toolTip_) return;
    toolTip_ = tip;
    if (notifierItem_) notifierItem_->setToolTip(tip);
    if (trayIcon_) trayIcon_->setToolTip(tip);
}

void TrayStatusItem::setMenu(const StatusMenu& menu) {
    // The menu goes only to the notifier; the tray icon has no menuEntryChosen relay.
    if (notifierItem_) notifierItem_->setMenu(menu);
}

void TrayStatusItem::setLabel(const QString& text) {
    if (notifierItem_) notifierItem_->setLabel(text);
}

// Decided by the host's profile as soon as it is known, before the host first reads the item;
// only the XEmbed fallback, once in use, overrides it.
bool TrayStatusItem::showsWidePicture() const {
    return notifierItem_ && !fallbackInUse_ && notifierItem_->showsWidePicture();
}

PanelShade TrayStatusItem::panelShade() const {
    // The shade comes from whichever item is in use, unknown when it does not exist.
    if (fallbackInUse_) return trayIcon_ ? trayIcon_->panelShade() : PanelShade::unknown;
    return notifierItem_ ? notifierItem_->panelShade() : PanelShade::unknown;
}

QRect TrayStatusItem::geometryHint() const {
    // Only the tray icon gives a place, and only while the notifier is not shown.
    return trayIcon_ && !notifierShown() ? trayIcon_->geometryHint() : QRect();
}

}  // namespace halvorn
