/*
 * Keeps the floating capsule window in step with the store's settings and the screens. sync
 * creates the panel on first need, shows or hides it, and sets its frame only when the size key
 * changes; the frame comes from the saved or default top-right corner, clamped to the visible
 * screen. Moves made with a button held are written back as the corner preferences, and screen
 * changes force a new placement.
 */
#include "FloatingHUDController.h"

#include <QCoreApplication>
#include <QTimer>

#include "FloatingHUDPanel.h"
#include "PlatformFactory.h"
#include "capsule/FloatingHUDView.h"

namespace halvorn {

FloatingHUDController::FloatingHUDController(std::unique_ptr<Screens> screens,
                                             std::unique_ptr<PanelWindowSupport> windowSupport, QObject* parent)
    : QObject(parent), screens_(std::move(screens)), windowSupport_(std::move(windowSupport)) {
    // The shared controller is a child of the application; its window must go while the
    // application still exists.
    if (qApp) connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { panel_.reset(); });
}

FloatingHUDController::~FloatingHUDController() = default;

FloatingHUDController& FloatingHUDController::shared() {
    // Built on first call with the platform's screens and window support and parented to the
    // application object; later calls return the same one.
    static FloatingHUDController* const controller =
        new FloatingHUDController(platform::makeScreens(), platform::makePanelWindowSupport(), qApp);
    return *controller;
}

void FloatingHUDController::attach(AppStateStore& store) {
    store_ = &store;
    sync();
}

PanelPlacement::PanelSize FloatingHUDController::computeWidthAndHeight() const {
    if (!store_) return {PanelPlacement::minimumWidth, PanelPlacement::panelHeight};
    return PanelPlacement::computeWidthAndHeight(store_->settings(), store_->applications().visibleBarApps().size());
}

std::optional<ScreenPoint> FloatingHUDController::savedTopRightAnchor() const {
    if (!store_ || !store_->settingsStore().hasPreference(anchorXKey) ||
        !store_->settingsStore().hasPreference(anchorYKey))
        return std::nullopt;
    return ScreenPoint{store_->settingsStore().preferenceDouble(anchorXKey),
                       store_->settingsStore().preferenceDouble(anchorYKey)};
}

ScreenPoint FloatingHUDController::defaultTopRightAnchor() const {
    return PanelPlacement::defaultTopRightAnchor(screens_->arrangement());
}

ScreenRect FloatingHUDController::clampToVisibleScreen(const ScreenRect& rect) const {
    return PanelPlacement::clampToVisibleScreen(rect, screens_->arrangement());
}

ScreenRect FloatingHUDController::placedFrame(PanelPlacement::PanelSize size) const {
    // A saved corner is used only when both coordinates are stored. The frame is clamped after it
    // is built from the corner, so a corner saved on a screen that is gone is still kept inside a
    // screen's usable area.
    const ScreenPoint anchor = savedTopRightAnchor().value_or(defaultTopRightAnchor());
    return clampToVisibleScreen(PanelPlacement::frameForTopRight(anchor, size));
}

std::optional<ScreenRect> FloatingHUDController::panelFrame() const {
    if (!panel_) return std::nullopt;
    return screens_->fromGlobal(panel_->geometry());
}

void FloatingHUDController::setPanelFrame(const ScreenRect& frame) {
    const QRect geometry = screens_->toGlobal(frame);
    // A fixed size also tells tiling compositors that the window floats rather than fills a tile.
    panel_->setFixedSize(geometry.size());
    panel_->setGeometry(geometry);
}

void FloatingHUDController::showPanel() {
    // A hidden window loses its desktop and taskbar states: they are given again each time.
    windowSupport_->prepareFloatingPanel(*panel_->windowHandle());
    panel_->show();
    panel_->raise();
}

void FloatingHUDController::sync() {
    if (!store_) return;
    if (!store_->settings().showFloatingHUD) {
        if (panel_) panel_->hide();
        return;
    }
    const PanelPlacement::PanelSize size = computeWidthAndHeight();
    // After creation the panel is already shown and lastWidthKey_ holds the placed frame's key, so
    // when that frame kept the computed size the key check below returns.
    if (!panel_) createPanel(size);
    if (!panel_->isVisible()) showPanel();
    const std::string key = PanelPlacement::sizeKey(size);
    // Same size: the capsule stays wherever it is, including where it was dragged.
    if (key == lastWidthKey_) return;
    lastWidthKey_ = key;
    setPanelFrame(placedFrame(size));
}

void FloatingHUDController::createPanel(PanelPlacement::PanelSize size) {
    // The frame is set, the native window made and the shape cut before showPanel, so the window
    // is first mapped at its place and shape.
    const ScreenRect frame = placedFrame(size);
    panel_ =
        std::make_unique<FloatingHUDPanel>(*store_, windowSupport_->isCompositing(), windowSupport_->canPlaceWindows());
    setPanelFrame(frame);
    panel_->winId();  // the native window, for the desktop hints before it is shown
    panel_->prepareShape();
    lastWidthKey_ = PanelPlacement::sizeKey({frame.width, frame.height});
    showPanel();
    connect(panel_.get(), &FloatingHUDPanel::moved, this, &FloatingHUDController::panelMoved);
    connect(panel_->content(), &FloatingHUDView::openManagerRequested, this,
            &FloatingHUDController::openManagerRequested);
    connect(screens_.get(), &Screens::changed, this, &FloatingHUDController::screensChanged, Qt::UniqueConnection);
}

void FloatingHUDController::panelMoved() {
    // Only a move made with a button held is the user's: the program's own placements are not kept.
    if (!windowSupport_->isMouseButtonPressed() && !(panel_ && panel_->isDragging())) return;
    // Deferred to the event loop so the geometry is read after the move is applied; the frame's
    // maxX and maxY are stored as the corner savedTopRightAnchor returns.
    QTimer::singleShot(0, this, [this] {
        const std::optional<ScreenRect> frame = panelFrame();
        if (!frame || !store_) return;
        store_->settingsStore().setPreferenceDouble(anchorXKey, frame->maxX());
        store_->settingsStore().setPreferenceDouble(anchorYKey, frame->maxY());
    });
}

void FloatingHUDController::screensChanged() {
    QTimer::singleShot(0, this, [this] {
        // Clearing the key makes the next sync set the frame even when the size is unchanged, so
        // the panel is placed again on the new screens.
        lastWidthKey_.clear();
        sync();
    });
}

void FloatingHUDController::resetPositionToDefault() {
    if (store_) {
        store_->settingsStore().removePreference(anchorXKey);
        store_->settingsStore().removePreference(anchorYKey);
    }
    // The saved corner is forgotten even when the capsule is hidden or not yet made; its next
    // placement then uses the default.
    if (!store_ || !store_->settings().showFloatingHUD || !panel_) return;
    const PanelPlacement::PanelSize size = computeWidthAndHeight();
    const ScreenRect frame = clampToVisibleScreen(PanelPlacement::frameForTopRight(defaultTopRightAnchor(), size));
    setPanelFrame(frame);
    // The corner saved is read back from the window, so it records where the panel is rather than
    // the frame asked for.
    const ScreenRect placed = panelFrame().value_or(frame);
    store_->settingsStore().setPreferenceDouble(anchorXKey, placed.maxX());
    store_->settingsStore().setPreferenceDouble(anchorYKey, placed.maxY());
}

}  // namespace halvorn
