#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "WindowActivation.h"
#include "XcbHandles.h"

namespace halvorn::platform {

namespace {

void requestActivation(QWindow& window) {
    const auto connection = x11::XcbConnection::open();
    if (!connection) return;
    // Source 2 speaks for the user (as a pager or taskbar does), which window managers honour
    // without their focus-stealing checks.
    xcb_ewmh_request_change_active_window(connection->ewmh(), connection->screenNumber(),
                                          static_cast<xcb_window_t>(window.winId()), XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                          XCB_CURRENT_TIME, XCB_NONE);
    xcb_flush(connection->get());
}

// A window that is being mapped is not managed yet, and a request for it would be dropped; the
// request goes out when the window manager has shown it (its first exposure).
class ActivateWhenExposed final : public QObject {
public:
    explicit ActivateWhenExposed(QWindow* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed()) {
            requestActivation(*window_);
            deleteLater();
            window_->removeEventFilter(this);
        }
        return false;
    }

private:
    QPointer<QWindow> window_;
};

}  // namespace

void bringToFront(QWidget& window) {
    // A mapped window (also a minimised one, which the request restores) is managed already.
    const bool wasMapped = window.isVisible() && window.windowHandle();
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    QWindow* handle = window.windowHandle();
    if (!handle) return;
    if (wasMapped) {
        requestActivation(*handle);
    } else {
        new ActivateWhenExposed(handle);
    }
}

}  // namespace halvorn::platform
