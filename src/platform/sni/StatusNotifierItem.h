#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QString>

#include "StatusItem.h"
#include "sni/SniTypes.h"

class QDBusServiceWatcher;

namespace halvorn {

// Our own org.kde.StatusNotifierItem on the session bus. It registers with the
// StatusNotifierWatcher, and again whenever a watcher appears later, and knows its host by the
// process that owns the watcher's name: gnome-shell and waybar draw wide pictures at their true
// width; every other host gets the square picture, with the figures in the tooltip.
class StatusNotifierItem final : public StatusItem {
    Q_OBJECT

public:
    // `pictureFolder` receives the PNG that wide hosts read by path (two alternating names, so a
    // host that caches by name still reloads).
    StatusNotifierItem(QDBusConnection bus, QString pictureFolder, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    void setPictures(const QImage& wide, const QImage& square) override;
    void setToolTip(const QString& text, const QString& figures) override;
    bool showsWidePicture() const override { return wideHost_; }

    // Whether a watcher currently owns its name on the bus.
    bool hasWatcher() const;
    QString serviceName() const { return serviceName_; }
    // The host's process name, as read when the item last registered.
    QString hostProcessName() const { return hostProcessName_; }

    // What the exported properties read.
    QString iconName() const { return iconName_; }
    QList<sni::IconPixmap> iconPixmaps() const { return iconPixmaps_; }
    sni::ToolTip toolTip() const;

    // Called by the exported methods.
    void handleActivate(int x, int y);
    void handleContextMenu(int x, int y);

signals:
    void watcherChanged(bool present);
    void newIcon();
    void newToolTip();

private:
    void registerWithWatcher();
    void republish();
    QString writePicture(const QImage& image);

    QDBusConnection bus_;
    QString serviceName_;
    QString pictureFolder_;
    QDBusServiceWatcher* watcher_ = nullptr;
    bool wideHost_ = false;
    QString hostProcessName_;
    QImage wide_;
    QImage square_;
    QString toolTipText_;
    QString toolTipFigures_;
    QString iconName_;
    QList<sni::IconPixmap> iconPixmaps_;
    int pictureGeneration_ = 0;
};

}  // namespace halvorn
