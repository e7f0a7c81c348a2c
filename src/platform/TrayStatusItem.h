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

    void setPictures(const ScaledPicture& wide, const ScaledPicture& square) override;
    void setToolTip(const StatusToolTip& tip) override;
    bool showsWidePicture() const override;
    QRect geometryHint() const override;
    void setMenu(const StatusMenu& menu) override;
    void setLabel(const QString& text) override;
    PanelShade panelShade() const override;

private:
    void useFallback(bool fallback);
    // Tells the program of a new host only when the bar's colour it draws for changes.
    void retell();
    bool notifierShown() const;

    std::unique_ptr<StatusNotifierItem> notifierItem_;  // absent without a session bus
    std::unique_ptr<SystemTrayStatusItem> trayIcon_;    // made when first needed
    ScaledPicture wide_;
    ScaledPicture square_;
    StatusToolTip toolTip_;
    PanelShade shade_ = PanelShade::unknown;  // as last told
    bool fallbackInUse_ = false;
};

}  // namespace halvorn
