#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>

#include "PanelShade.h"

namespace halvorn {

// The desktop's light or dark preference, as the desktop portal tells it
// (org.freedesktop.appearance color-scheme), followed while it changes. Panels of desktops that
// keep no bar colour of their own follow it. Without a portal, or with no preference, the shade
// is unknown; asking is asynchronous and never blocks.
class DesktopColorScheme final : public QObject {
    Q_OBJECT

public:
    explicit DesktopColorScheme(QDBusConnection bus, QObject* parent = nullptr);

    PanelShade shade() const { return shade_; }

    // The shade a color-scheme value stands for: 1 prefers dark, 2 prefers light, else none.
    static PanelShade shadeOf(uint colorScheme);

    static constexpr const char* service = "org.freedesktop.portal.Desktop";
    static constexpr const char* path = "/org/freedesktop/portal/desktop";
    static constexpr const char* interface = "org.freedesktop.portal.Settings";
    static constexpr const char* appearanceNamespace = "org.freedesktop.appearance";
    static constexpr const char* colorSchemeKey = "color-scheme";

signals:
    void changed();

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void setShade(PanelShade shade);

    QDBusConnection bus_;
    PanelShade shade_ = PanelShade::unknown;
};

}  // namespace halvorn
