#pragma once

#include <memory>

#include "StatusItem.h"

class QSystemTrayIcon;

namespace halvorn {

// The XEmbed tray icon, for desktops without a StatusNotifierWatcher. Such trays paint a fixed
// square cell, so the square picture is shown and the figures go into the tooltip.
class SystemTrayStatusItem final : public StatusItem {
    Q_OBJECT

public:
    explicit SystemTrayStatusItem(QObject* parent = nullptr);
    ~SystemTrayStatusItem() override;

    void setPictures(const QImage& wide, const QImage& square) override;
    void setToolTip(const StatusToolTip& tip) override;
    bool showsWidePicture() const override { return false; }
    QRect geometryHint() const override;

    void setVisible(bool visible);

private:
    std::unique_ptr<QSystemTrayIcon> icon_;
};

}  // namespace halvorn
