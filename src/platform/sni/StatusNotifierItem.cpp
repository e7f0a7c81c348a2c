#include "sni/StatusNotifierItem.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "sni/StatusNotifierItemAdaptor.h"

namespace halvorn {

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString itemPath = QStringLiteral("/StatusNotifierItem");

// Hosts known to draw a picture at its true width.
bool drawsWidePictures(const QString& processName) {
    return processName == QLatin1String("gnome-shell") || processName == QLatin1String("waybar");
}

QString processName(uint pid) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(comm.readAll()).trimmed();
}

// The picture at its device pixel size (2x) and at half that (1x), so hosts can pick.
QList<sni::IconPixmap> pixmapsAtBothScales(const QImage& image) {
    if (image.isNull()) return {};
    QImage full = image;
    full.setDevicePixelRatio(1);
    const QImage half = full.scaled(std::max(1, full.width() / 2), std::max(1, full.height() / 2),
                                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return {sni::toIconPixmap(half), sni::toIconPixmap(full)};
}

}  // namespace

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, QString pictureFolder, QObject* parent)
    : StatusItem(parent),
      bus_(std::move(bus)),
      serviceName_(QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(::getpid())),
      pictureFolder_(std::move(pictureFolder)) {
    sni::registerTypes();
    new StatusNotifierItemAdaptor(this);
    bus_.registerObject(itemPath, this, QDBusConnection::ExportAdaptors);
    bus_.registerService(serviceName_);

    watcher_ = new QDBusServiceWatcher(
        watcherService, bus_, QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration,
        this);
    connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        registerWithWatcher();
        emit watcherChanged(true);
    });
    connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this] { emit watcherChanged(false); });
    if (hasWatcher()) registerWithWatcher();
}

StatusNotifierItem::~StatusNotifierItem() {
    bus_.unregisterObject(itemPath);
    bus_.unregisterService(serviceName_);
    for (int i = 0; i < 2; ++i) QFile::remove(QDir(pictureFolder_).filePath(QStringLiteral("status-%1.png").arg(i)));
}

bool StatusNotifierItem::hasWatcher() const {
    return bus_.interface() && bus_.interface()->isServiceRegistered(watcherService).value();
}

void StatusNotifierItem::registerWithWatcher() {
    // The host is whoever owns the watcher's name; its process decides which picture fits.
    const QDBusReply<uint> pid = bus_.interface()->servicePid(watcherService);
    hostProcessName_ = pid.isValid() ? processName(pid.value()) : QString();
    const bool wide = drawsWidePictures(hostProcessName_);
    const bool changed = wide != wideHost_;
    wideHost_ = wide;

    QDBusMessage call = QDBusMessage::createMethodCall(watcherService, watcherPath, watcherService,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << serviceName_;
    bus_.asyncCall(call);
    if (changed) republish();
}

void StatusNotifierItem::setPictures(const QImage& wide, const QImage& square) {
    wide_ = wide;
    square_ = square;
    republish();
}

void StatusNotifierItem::setToolTip(const QString& text, const QString& figures) {
    if (text == toolTipText_ && figures == toolTipFigures_) return;
    toolTipText_ = text;
    toolTipFigures_ = figures;
    emit newToolTip();
}

sni::ToolTip StatusNotifierItem::toolTip() const {
    // Wide hosts show the figures in the picture itself.
    return sni::ToolTip{
        QString(),
        {},
        QStringLiteral("Halvorn"),
        wideHost_ || toolTipFigures_.isEmpty() ? toolTipText_ : toolTipText_ + QLatin1Char('\n') + toolTipFigures_};
}

void StatusNotifierItem::republish() {
    if (wideHost_) {
        iconPixmaps_ = pixmapsAtBothScales(wide_);
        iconName_ = writePicture(wide_);
    } else {
        iconPixmaps_ = pixmapsAtBothScales(square_);
        iconName_.clear();
    }
    emit newIcon();
    emit newToolTip();
}

QString StatusNotifierItem::writePicture(const QImage& image) {
    if (image.isNull() || pictureFolder_.isEmpty()) return {};
    if (!QDir().mkpath(pictureFolder_)) return {};
    QFile::setPermissions(pictureFolder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    pictureGeneration_ = (pictureGeneration_ + 1) % 2;
    const QString path = QDir(pictureFolder_).filePath(QStringLiteral("status-%1.png").arg(pictureGeneration_));
    QImage full = image;
    full.setDevicePixelRatio(1);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !full.save(&file, "PNG") || !file.commit()) return {};
    return path;
}

void StatusNotifierItem::handleActivate(int x, int y) { emit activated(QPoint(x, y)); }
void StatusNotifierItem::handleContextMenu(int x, int y) { emit contextMenuRequested(QPoint(x, y)); }

}  // namespace halvorn
