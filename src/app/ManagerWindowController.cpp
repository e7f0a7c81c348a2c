#include "ManagerWindowController.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "WindowActivation.h"
#include "console/ManagerWindowView.h"

namespace halvorn {

// The console's top-level window. Closing hides or minimises it, never deletes it, so the same
// window and content come back at the next request.
class ConsoleWindow final : public QWidget {
public:
    explicit ConsoleWindow(ManagerWindowController& controller) : controller_(&controller) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        const bool hide = controller_ && controller_->hidesWhenClosed();
        if (hide) {
            event->accept();
        } else {
            // Kept on the taskbar: with nothing else of the program on screen, its entry is the
            // way back.
            event->ignore();
            showMinimized();
        }
        if (controller_) controller_->windowWillClose(hide);
    }

private:
    QPointer<ManagerWindowController> controller_;
};

ManagerWindowController::ManagerWindowController(QObject* parent) : QObject(parent) {}

ManagerWindowController::~ManagerWindowController() = default;

ManagerWindowController& ManagerWindowController::shared() {
    // A child of the application: deleted with it, before the window system goes away.
    static ManagerWindowController* const controller = new ManagerWindowController(QCoreApplication::instance());
    return *controller;
}

void ManagerWindowController::attach(AppStateStore& store) { store_ = &store; }

void ManagerWindowController::showWindow() {
    if (!store_) return;
    activationPolicy_ = ActivationPolicy::regular;
    if (!window_) {
        auto window = std::make_unique<ConsoleWindow>(*this);
        window->setWindowTitle(QCoreApplication::translate("Tray", windowTitle));
        window->setMinimumSize(ManagerWindowView::minimumWidth, ManagerWindowView::minimumHeight);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view_ = new ManagerWindowView(*store_, [this] {
            if (resetCapsulePosition) resetCapsulePosition();
        });
        layout->addWidget(view_);
        window->resize(windowWidth, windowHeight);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(), window->size());
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
        window_ = std::move(window);
        ++windowsCreated_;
    }
    platform::bringToFront(*window_);
}

bool ManagerWindowController::hidesWhenClosed() const {
    if (!store_) return false;
    const QuotaSettings& settings = store_->settings();
    // Someone who switched both surfaces off keeps the console reachable.
    return (settings.isStatusBarEnabled || settings.showFloatingHUD) && settings.hideDockWhenClosed;
}

void ManagerWindowController::windowWillClose(bool hidden) {
    // After the close has been handled, as the window system's own notice would be.
    QTimer::singleShot(0, this, [this, hidden] {
        if (store_ && hidden) activationPolicy_ = ActivationPolicy::accessory;
    });
}

}  // namespace halvorn
