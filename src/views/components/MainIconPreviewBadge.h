#pragma once

#include <QImage>
#include <QWidget>

#include "components/StatusTheme.h"
#include "model/QuotaSettings.h"
#include "model/QuotaSnapshot.h"

namespace halvorn {

// What the status item's main icon looks like for the current settings, at any size: the quota
// ring (with the theme's gradient and a 2 % minimum arc), the chosen symbol, or the custom image
// fitted into the square ("sparkles" when that image cannot be read).
class MainIconPreviewBadge : public QWidget {
    Q_OBJECT

public:
    explicit MainIconPreviewBadge(double size, QWidget* parent = nullptr);

    void setState(const QuotaSettings& settings, const QuotaSnapshot& snapshot, const StatusTheme& theme);

    double badgeSize() const { return size_; }
    double ringLineWidth() const;
    double activityDotDiameter() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintRing(QPainter& painter) const;
    void paintSymbol(QPainter& painter, std::string_view name) const;
    void paintCustomImage(QPainter& painter) const;

    double size_;
    MainIconStyle style_ = MainIconStyle::quotaRing;
    std::string symbolName_;
    bool templateImage_ = false;
    QImage customImage_;  // read when the settings are given, null when missing or unreadable
    double remainingRatio_ = 1;
    bool isActivelyRunning_ = false;
    StatusTheme theme_ = StatusTheme::forRemainingRatio(1, false);
};

}  // namespace halvorn
