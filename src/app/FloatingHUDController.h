#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QPointer>

#include "AppStateStore.h"
#include "PanelWindowSupport.h"
#include "Screens.h"
#include "hud/PanelPlacement.h"

namespace halvorn {

class FloatingHUDPanel;

// Owns the floating capsule: shows or hides it as the settings say, sizes it from the settings,
// keeps its top-right corner where the user last dragged it (or near the main screen's top-right
// corner) and inside a screen's usable area. The window is made on first need and then kept.
class FloatingHUDController final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* anchorXKey = "com.morvanta.halvorn.hud.v3.topRightX";
    static constexpr const char* anchorYKey = "com.morvanta.halvorn.hud.v3.topRightY";

    FloatingHUDController(std::unique_ptr<Screens> screens, std::unique_ptr<PanelWindowSupport> windowSupport,
                          QObject* parent = nullptr);
    ~FloatingHUDController() override;

    // The process-wide controller on the desktop's screens.
    static FloatingHUDController& shared();

    void attach(AppStateStore& store);
    // Shows or hides the capsule, and sizes and places it when its size changed.
    void sync();
    // Forgets the saved corner and moves the capsule to the default one, which is then saved.
    void resetPositionToDefault();

    PanelPlacement::PanelSize computeWidthAndHeight() const;
    std::optional<ScreenPoint> savedTopRightAnchor() const;
    ScreenPoint defaultTopRightAnchor() const;
    ScreenRect clampToVisibleScreen(const ScreenRect& rect) const;

    FloatingHUDPanel* panel() const { return panel_.get(); }
    const std::string& lastWidthKey() const { return lastWidthKey_; }
    // The panel's frame in the capsule's coordinates; nothing without a panel.
    std::optional<ScreenRect> panelFrame() const;

signals:
    // The capsule's console button: the console is to come up.
    void openManagerRequested();

private:
    void createPanel(PanelPlacement::PanelSize size);
    ScreenRect placedFrame(PanelPlacement::PanelSize size) const;
    void setPanelFrame(const ScreenRect& frame);
    void showPanel();
    void panelMoved();
    void screensChanged();

    std::unique_ptr<Screens> screens_;
    std::unique_ptr<PanelWindowSupport> windowSupport_;
    QPointer<AppStateStore> store_;
    std::unique_ptr<FloatingHUDPanel> panel_;
    std::string lastWidthKey_;
};

}  // namespace halvorn
