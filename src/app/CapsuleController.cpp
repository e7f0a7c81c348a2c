#include "CapsuleController.h"

#include <QCoreApplication>
#include <QTimer>

#include "CapsuleWindow.h"
#include "PlatformFactory.h"
#include "capsule/CapsuleView.h"

namespace halvorn {

CapsuleController::CapsuleController(std::unique_ptr<Screens> screens,
                                     std::unique_ptr<CapsuleWindowSupport> windowSupport, QObject* parent)
    : QObject(parent), screens_(std::move(screens)), windowSupport_(std::move(windowSupport)) {
    windowManagerMove_.setInterval(windowManagerMoveTickMilliseconds);
    connect(&windowManagerMove_, &QTimer::timeout, this, &CapsuleController::windowManagerMoveTick);
    compositorCheck_.setInterval(compositorCheckMilliseconds);
    connect(&compositorCheck_, &QTimer::timeout, this, &CapsuleController::followCompositor);
    // The shared controller is a child of the application; its window must go while the
    // application still exists.
    if (qApp) connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { capsule_.reset(); });
}

CapsuleController::~CapsuleController() = default;

CapsuleController& CapsuleController::shared() {
    static CapsuleController* const controller =
        new CapsuleController(platform::makeScreens(), platform::makeCapsuleWindowSupport(), qApp);
    return *controller;
}

void CapsuleController::attach(AppStateStore& store) {
    store_ = &store;
    sync();
}

CapsulePlacement::CapsuleSize CapsuleController::computeWidthAndHeight() const {
    if (!store_) return {CapsulePlacement::minimumWidth, CapsulePlacement::capsuleHeight};
    return CapsulePlacement::computeWidthAndHeight(store_->settings(), store_->applications().visibleBarApps().size());
}

std::optional<ScreenPoint> CapsuleController::savedTopRightAnchor() const {
    if (!store_ || !store_->settingsStore().hasPreference(anchorXKey) ||
        !store_->settingsStore().hasPreference(anchorYKey))
        return std::nullopt;
    return ScreenPoint{store_->settingsStore().preferenceDouble(anchorXKey),
                       store_->settingsStore().preferenceDouble(anchorYKey)};
}

ScreenPoint CapsuleController::defaultTopRightAnchor() const {
    return CapsulePlacement::defaultTopRightAnchor(screens_->arrangement());
}

ScreenRect CapsuleController::clampToVisibleScreen(const ScreenRect& rect) const {
    return CapsulePlacement::clampToVisibleScreen(rect, screens_->arrangement());
}

ScreenRect CapsuleController::placedFrame(CapsulePlacement::CapsuleSize size) const {
    const ScreenPoint anchor = savedTopRightAnchor().value_or(defaultTopRightAnchor());
    return clampToVisibleScreen(CapsulePlacement::frameForTopRight(anchor, size));
}

std::optional<ScreenRect> CapsuleController::capsuleFrame() const {
    if (!capsule_) return std::nullopt;
    return screens_->fromGlobal(capsule_->geometry());
}

void CapsuleController::setCapsuleFrame(const ScreenRect& frame) {
    const QRect geometry = screens_->toGlobal(frame);
    knownTopLeft_ = geometry.topLeft();
    // A fixed size also tells tiling compositors that the window floats rather than fills a tile.
    capsule_->setFixedSize(geometry.size());
    capsule_->setGeometry(geometry);
}

void CapsuleController::showCapsule() {
    // A hidden window loses its desktop and taskbar states: they are given again each time.
    windowSupport_->prepareCapsuleWindow(*capsule_->windowHandle());
    capsule_->show();
    capsule_->raise();
    compositorCheck_.start();
}

void CapsuleController::sync() {
    if (!store_) return;
    if (!store_->settings().showFloatingHUD) {
        if (capsule_) capsule_->hide();
        compositorCheck_.stop();
        return;
    }
    const CapsulePlacement::CapsuleSize size = computeWidthAndHeight();
    // A hidden capsule made for the other kind of desktop is made again before it shows.
    if (capsule_ && !capsule_->isVisible() && capsule_->translucent() != windowSupport_->isCompositing()) {
        capsule_.reset();
    }
    if (!capsule_) createCapsule(size);
    if (!capsule_->isVisible()) showCapsule();
    const std::string key = CapsulePlacement::sizeKey(size);
    // Same size: the capsule stays wherever it is, including where it was dragged.
    if (key == lastWidthKey_) return;
    lastWidthKey_ = key;
    setCapsuleFrame(placedFrame(size));
}

void CapsuleController::createCapsule(CapsulePlacement::CapsuleSize size) {
    const ScreenRect frame = placedFrame(size);
    capsule_ = std::make_unique<CapsuleWindow>(*store_, *windowSupport_);
    setCapsuleFrame(frame);
    capsule_->winId();  // the native window, for the desktop hints before it is shown
    capsule_->prepareShape();
    lastWidthKey_ = CapsulePlacement::sizeKey({frame.width, frame.height});
    showCapsule();
    connect(capsule_.get(), &CapsuleWindow::moved, this, &CapsuleController::capsuleMoved);
    connect(capsule_->content(), &CapsuleView::openManagerRequested, this, &CapsuleController::openManagerRequested);
    connect(capsule_.get(), &CapsuleWindow::dragFinished, this, [this](QPoint topLeft) {
        // Written after the event, as the window manager's word on it would be.
        QTimer::singleShot(0, this, [this, topLeft] {
            if (capsule_) saveAnchor(QRect(topLeft, capsule_->size()));
        });
    });
    connect(screens_.get(), &Screens::changed, this, &CapsuleController::screensChanged, Qt::UniqueConnection);
}

void CapsuleController::capsuleMoved() {
    // The capsule's own drag is saved as it ends.
    if (!capsule_ || capsule_->isDragging()) return;
    movedSinceTick_ = true;
    // The program's placements, and the window manager confirming them, are not the user's.
    if (windowManagerMove_.isActive() || capsule_->geometry().topLeft() == knownTopLeft_) return;
    // Somewhere the program did not put it: the window manager moved it. For the user (a drag with
    // its modifier held, or the move the capsule handed it) while the button is held, or, with a
    // window manager that reports the place only after the release, when the pointer is left on
    // the capsule; a screen change or a placement of its own leaves the pointer elsewhere.
    if (!windowSupport_->isMouseButtonPressed() && !capsule_->geometry().contains(windowSupport_->pointerPosition())) {
        return;
    }
    movedSinceTick_ = false;
    windowManagerMove_.start();
}

void CapsuleController::windowManagerMoveTick() {
    // Over once the button is up and the window manager's last reports have come in.
    if (windowSupport_->isMouseButtonPressed() || movedSinceTick_) {
        movedSinceTick_ = false;
        return;
    }
    windowManagerMove_.stop();
    if (capsule_) saveAnchor(capsule_->geometry());
}

void CapsuleController::saveAnchor(const QRect& geometry) {
    // A press and release without a move (a click) is no drag.
    if (!store_ || geometry.topLeft() == knownTopLeft_) return;
    knownTopLeft_ = geometry.topLeft();
    const ScreenRect frame = screens_->fromGlobal(geometry);
    store_->settingsStore().setPreferenceDouble(anchorXKey, frame.maxX());
    store_->settingsStore().setPreferenceDouble(anchorYKey, frame.maxY());
}

void CapsuleController::screensChanged() {
    QTimer::singleShot(0, this, [this] {
        lastWidthKey_.clear();
        sync();
    });
}

void CapsuleController::followCompositor() {
    if (!capsule_ || !capsule_->isVisible()) return;
    // Not in the middle of a move: the window and its place would be lost with it.
    if (capsule_->isDragging() || windowManagerMove_.isActive() || windowSupport_->isMouseButtonPressed()) return;
    if (capsule_->translucent() == windowSupport_->isCompositing()) return;
    // The window's visual is chosen when it is made: a new window, where the old one was placed.
    windowManagerMove_.stop();
    capsule_.reset();
    createCapsule(computeWidthAndHeight());
}

void CapsuleController::resetPositionToDefault() {
    if (store_) {
        store_->settingsStore().removePreference(anchorXKey);
        store_->settingsStore().removePreference(anchorYKey);
    }
    if (!store_ || !store_->settings().showFloatingHUD || !capsule_) return;
    const CapsulePlacement::CapsuleSize size = computeWidthAndHeight();
    const ScreenRect frame = clampToVisibleScreen(CapsulePlacement::frameForTopRight(defaultTopRightAnchor(), size));
    setCapsuleFrame(frame);
    const ScreenRect placed = capsuleFrame().value_or(frame);
    store_->settingsStore().setPreferenceDouble(anchorXKey, placed.maxX());
    store_->settingsStore().setPreferenceDouble(anchorYKey, placed.maxY());
}

}  // namespace halvorn
