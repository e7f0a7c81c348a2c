#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include "AppStateStore.h"
#include "CapsuleWindowSupport.h"
#include "Screens.h"
#include "capsule/CapsulePlacement.h"

namespace halvorn {

class CapsuleWindow;

// Owns the floating capsule: shows or hides it as the settings say, sizes it from the settings,
// keeps its top-right corner where the user last dragged it (or near the main screen's top-right
// corner) and inside a screen's usable area. The window is made on first need and then kept.
// Only a drag that starts on the capsule is saved, once, as it ends: the capsule's own drag, or
// the window manager's move of it; a move while a button is held elsewhere (the console's icon
// size slider resizing the capsule) is not.
class CapsuleController final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* anchorXKey = "com.morvanta.halvorn.hud.v3.topRightX";
    static constexpr const char* anchorYKey = "com.morvanta.halvorn.hud.v3.topRightY";
    // How often the button is looked at while the window manager moves the capsule.
    static constexpr int windowManagerMoveTickMilliseconds = 100;
    // How often a shown capsule asks whether a compositing manager started or quit.
    static constexpr int compositorCheckMilliseconds = 2000;

    CapsuleController(std::unique_ptr<Screens> screens, std::unique_ptr<CapsuleWindowSupport> windowSupport,
                      QObject* parent = nullptr);
    ~CapsuleController() override;

    // The process-wide controller on the desktop's screens.
    static CapsuleController& shared();

    void attach(AppStateStore& store);
    // Shows or hides the capsule, and sizes and places it when its size changed.
    void sync();
    // Forgets the saved corner and moves the capsule to the default one, which is then saved.
    void resetPositionToDefault();

    CapsulePlacement::CapsuleSize computeWidthAndHeight() const;
    std::optional<ScreenPoint> savedTopRightAnchor() const;
    ScreenPoint defaultTopRightAnchor() const;
    ScreenRect clampToVisibleScreen(const ScreenRect& rect) const;

    CapsuleWindow* window() const { return capsule_.get(); }
    const std::string& lastWidthKey() const { return lastWidthKey_; }
    // The panel's frame in the capsule's coordinates; nothing without a panel.
    std::optional<ScreenRect> capsuleFrame() const;

signals:
    // The capsule's console button: the console is to come up.
    void openManagerRequested();

private:
    void createCapsule(CapsulePlacement::CapsuleSize size);
    ScreenRect placedFrame(CapsulePlacement::CapsuleSize size) const;
    void setCapsuleFrame(const ScreenRect& frame);
    void showCapsule();
    void capsuleMoved();
    void windowManagerMoveTick();
    void saveAnchor(const QRect& geometry);
    void screensChanged();
    void followCompositor();

    std::unique_ptr<Screens> screens_;
    std::unique_ptr<CapsuleWindowSupport> windowSupport_;
    QPointer<AppStateStore> store_;
    std::unique_ptr<CapsuleWindow> capsule_;
    std::string lastWidthKey_;
    // Where the program last put the panel, or where the user's last drag left it: a report of
    // the window being there is no move of the user's.
    QPoint knownTopLeft_;
    // Runs while the window manager moves the panel for the user; the move ends with the button.
    QTimer windowManagerMove_;
    bool movedSinceTick_ = false;
    // Runs while the capsule is shown: its window is made again when blending starts or stops.
    QTimer compositorCheck_;
};

}  // namespace halvorn
