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

// The console's top-level window. Closing only hides it, so the same window and content come
// back at the next request.
class ConsoleWindow final : public QWidget {
public:
    explicit ConsoleWindow(ManagerWindowController& controller) : controller_(&controller) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        event->accept();  // hides; the window is not deleted on close
        if (controller_) controller_->windowWillClose();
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
        window->setWindowTitle(QString::fromUtf8(windowTitle));
        window->setMinimumSize(ManagerWindowView::minimumWidth, ManagerWindowView::minimumHeight);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view_ = new ManagerWindowView(
            *store_,
            [this] {
                if (resetCapsulePosition) resetCapsulePosition();
            },
            [this] { return panelShowsWidePicture && panelShowsWidePicture(); });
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

void ManagerWindowController::windowWillClose() {
    // After the close has been handled, as the window system's own notice would be.
    QTimer::singleShot(0, this, [this] {
        if (!store_) return;
        const QuotaSettings& settings = store_->settings();
        // Someone who switched both surfaces off keeps the console reachable.
        if ((settings.isStatusBarEnabled || settings.showFloatingHUD) && settings.hideDockWhenClosed) {
            activationPolicy_ = ActivationPolicy::accessory;
        }
    });
}

}  // namespace halvorn
