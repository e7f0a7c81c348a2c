#include "qt/SystemTrayStatusItem.h"

#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

#include "x11/TrayPanelShade.h"

namespace halvorn {

namespace {

// Until the tray has placed the icon its geometry is empty: it is looked for at a quick pace for
// a while, then, like the bar's colour once read, at a slow one (a tray may never come).
constexpr int placedPollMilliseconds = 250;
constexpr int quickPolls = 40;
constexpr int followMilliseconds = 30000;

}  // namespace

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
    shadeTimer_ = new QTimer(this);
    shadeTimer_->setInterval(placedPollMilliseconds);
    connect(shadeTimer_, &QTimer::timeout, this, &SystemTrayStatusItem::readPanelShade);
}

SystemTrayStatusItem::~SystemTrayStatusItem() = default;

void SystemTrayStatusItem::setPictures(const ScaledPicture&, const ScaledPicture& square) {
    // Each scale as drawn: the tray's cell takes the one that fits its size and the screen's scale.
    QIcon icon;
    for (const QImage& image : square) icon.addPixmap(QPixmap::fromImage(image));
    icon_->setIcon(icon);
}

void SystemTrayStatusItem::setToolTip(const StatusToolTip& tip) {
    // An XEmbed tray shows the text alone, with no title of its own.
    const QString text = tip.title.isEmpty() ? tip.text : tip.title + QStringLiteral(" \u00B7 ") + tip.text;
    icon_->setToolTip(tip.figures.isEmpty() ? text : text + QLatin1Char('\n') + tip.figures);
}

QRect SystemTrayStatusItem::geometryHint() const { return icon_->geometry(); }

void SystemTrayStatusItem::setVisible(bool visible) {
    icon_->setVisible(visible);
    if (visible && QGuiApplication::platformName() == QLatin1String("xcb")) {
        quickPollsLeft_ = quickPolls;
        shadeTimer_->setInterval(placedPollMilliseconds);
        shadeTimer_->start();
    } else {
        shadeTimer_->stop();
    }
}

void SystemTrayStatusItem::readPanelShade() {
    if (quickPollsLeft_ > 0 && --quickPollsLeft_ == 0) shadeTimer_->setInterval(followMilliseconds);
    const QRect cell = icon_->geometry();
    if (!cell.isValid()) return;
    // The tray's pixels are the screen's device pixels.
    QRect device = cell;
    if (const QScreen* screen = QGuiApplication::screenAt(cell.center())) {
        const double ratio = screen->devicePixelRatio();
        const QPoint origin = screen->geometry().topLeft();
        device = QRect(origin + (cell.topLeft() - origin) * ratio, cell.size() * ratio);
    }
    const PanelShade shade = x11::trayPanelShade(device);
    if (shade == PanelShade::unknown) return;
    quickPollsLeft_ = 0;
    shadeTimer_->setInterval(followMilliseconds);
    if (shade == shade_) return;
    shade_ = shade;
    emit hostChanged();
}

}  // namespace halvorn
