#pragma once

#include <memory>

#include "StatusItem.h"

class QSystemTrayIcon;
class QTimer;

namespace halvorn {

// The XEmbed tray icon, for desktops without a StatusNotifierWatcher. Such trays paint a fixed
// square cell, so the square picture is shown and the figures go into the tooltip. The bar's
// colour is read from the tray once the icon has its place, and again now and then, so the
// picture follows a panel that changes its theme.
class SystemTrayStatusItem final : public StatusItem {
    Q_OBJECT

public:
    explicit SystemTrayStatusItem(QObject* parent = nullptr);
    ~SystemTrayStatusItem() override;

    void setPictures(const ScaledPicture& wide, const ScaledPicture& square) override;
    void setToolTip(const StatusToolTip& tip) override;
    bool showsWidePicture() const override { return false; }
    QRect geometryHint() const override;
    PanelShade panelShade() const override { return shade_; }

    void setVisible(bool visible);

private:
    void readPanelShade();

    std::unique_ptr<QSystemTrayIcon> icon_;
    QTimer* shadeTimer_ = nullptr;
    int quickPollsLeft_ = 0;
    PanelShade shade_ = PanelShade::unknown;
};

}  // namespace halvorn
