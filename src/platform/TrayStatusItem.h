#pragma once

#include <memory>

#include "StatusItem.h"

namespace halvorn {

class StatusNotifierItem;
class SystemTrayStatusItem;

// The status item as the desktop can show it: our StatusNotifierItem while a watcher with a host
// runs, the XEmbed tray icon otherwise, switching when a watcher comes or goes. No tray at all is
// a quiet, normal state: nothing shows and nothing fails.
class TrayStatusItem final : public StatusItem {
    Q_OBJECT

public:
    explicit TrayStatusItem(QObject* parent = nullptr);
    ~TrayStatusItem() override;

    void setPictures(const QImage& wide, const QImage& square) override;
    void setToolTip(const StatusToolTip& tip) override;
    bool showsWidePicture() const override;
    QRect geometryHint() const override;
    void setMenu(const StatusMenu& menu) override;
    void setLabel(const QString& text) override;
    bool prefersLightText() const override;

private:
    void useFallback(bool fallback);
    bool notifierShown() const;

    std::unique_ptr<StatusNotifierItem> notifierItem_;  // absent without a session bus
    std::unique_ptr<SystemTrayStatusItem> trayIcon_;    // made when first needed
    QImage wide_;
    QImage square_;
    StatusToolTip toolTip_;
    bool lightText_ = false;  // as last told
    bool fallbackInUse_ = false;
};

}  // namespace halvorn
