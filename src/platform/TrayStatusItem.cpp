#include "TrayStatusItem.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDir>
#include <QStandardPaths>

#include "qt/SystemTrayStatusItem.h"
#include "sni/StatusNotifierItem.h"

namespace halvorn {

namespace {

// $XDG_RUNTIME_DIR/halvorn: private to the user and gone at logout.
QString pictureFolder() {
    QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime)) {
        runtime = QDir::tempPath() + QStringLiteral("/halvorn-runtime-%1").arg(::getuid());
    }
    return runtime + QStringLiteral("/halvorn");
}

}  // namespace

TrayStatusItem::TrayStatusItem(QObject* parent) : StatusItem(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        notifierItem_ = std::make_unique<StatusNotifierItem>(bus, pictureFolder());
        connect(notifierItem_.get(), &StatusItem::activated, this, &StatusItem::activated);
        connect(notifierItem_.get(), &StatusItem::contextMenuRequested, this, &StatusItem::contextMenuRequested);
        connect(notifierItem_.get(), &StatusNotifierItem::watcherChanged, this,
                [this](bool present) { useFallback(!present); });
    }
    useFallback(!notifierItem_ || !notifierItem_->hasWatcher());
}

TrayStatusItem::~TrayStatusItem() = default;

void TrayStatusItem::useFallback(bool fallback) {
    if (fallback && !trayIcon_) {
        trayIcon_ = std::make_unique<SystemTrayStatusItem>();
        connect(trayIcon_.get(), &StatusItem::activated, this, &StatusItem::activated);
        connect(trayIcon_.get(), &StatusItem::contextMenuRequested, this, &StatusItem::contextMenuRequested);
        trayIcon_->setPictures(wide_, square_);
        trayIcon_->setToolTip(toolTipText_, toolTipFigures_);
    }
    if (trayIcon_) trayIcon_->setVisible(fallback);
}

void TrayStatusItem::setPictures(const QImage& wide, const QImage& square) {
    wide_ = wide;
    square_ = square;
    if (notifierItem_) notifierItem_->setPictures(wide, square);
    if (trayIcon_) trayIcon_->setPictures(wide, square);
}

void TrayStatusItem::setToolTip(const QString& text, const QString& figures) {
    toolTipText_ = text;
    toolTipFigures_ = figures;
    if (notifierItem_) notifierItem_->setToolTip(text, figures);
    if (trayIcon_) trayIcon_->setToolTip(text, figures);
}

bool TrayStatusItem::showsWidePicture() const {
    return notifierItem_ && notifierItem_->hasWatcher() && notifierItem_->showsWidePicture();
}

QRect TrayStatusItem::geometryHint() const { return trayIcon_ ? trayIcon_->geometryHint() : QRect(); }

}  // namespace halvorn
