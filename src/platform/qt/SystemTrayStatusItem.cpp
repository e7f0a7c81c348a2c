#include "qt/SystemTrayStatusItem.h"

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace halvorn {

SystemTrayStatusItem::SystemTrayStatusItem(QObject* parent)
    : StatusItem(parent), icon_(std::make_unique<QSystemTrayIcon>()) {
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        const QRect cell = icon_->geometry();
        // Popups hang below the icon's cell when the tray tells where it is, else at the pointer.
        const QPoint anchor = cell.isValid() ? QPoint(cell.center().x(), cell.bottom()) : QCursor::pos();
        if (reason == QSystemTrayIcon::Context) {
            emit contextMenuRequested(QCursor::pos());
        } else if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::MiddleClick) {
            emit activated(anchor);
        }
    });
}

SystemTrayStatusItem::~SystemTrayStatusItem() = default;

void SystemTrayStatusItem::setPictures(const QImage&, const QImage& square) {
    icon_->setIcon(QIcon(QPixmap::fromImage(square)));
}

void SystemTrayStatusItem::setToolTip(const StatusToolTip& tip) {
    // An XEmbed tray shows the text alone, with no title of its own.
    const QString text = tip.title.isEmpty() ? tip.text : tip.title + QStringLiteral(" \u00B7 ") + tip.text;
    icon_->setToolTip(tip.figures.isEmpty() ? text : text + QLatin1Char('\n') + tip.figures);
}

QRect SystemTrayStatusItem::geometryHint() const { return icon_->geometry(); }

void SystemTrayStatusItem::setVisible(bool visible) { icon_->setVisible(visible); }

}  // namespace halvorn
