#include "AppDelegate.h"

#include <QCoreApplication>

#include "AppStateStore.h"
#include "ManagerWindowController.h"
#include "StatusBarController.h"

namespace halvorn {

AppDelegate::AppDelegate(QObject* parent) : QObject(parent) {
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
}

void AppDelegate::applicationDidFinishLaunching() {
    AppStateStore& store = AppStateStore::shared();
    StatusBarController::shared().attach(store);
    // The capsule attaches here, between the status item and the console, once its controller
    // exists: FloatingHUDController::shared().attach(store), and its sync() joins the render
    // callback below, after the status item's; the console's "重置悬浮条位置" then calls its
    // resetPositionToDefault() through ManagerWindowController::resetCapsulePosition.
    ManagerWindowController::shared().attach(store);
    store.onRenderStateChanged = [] { StatusBarController::shared().sync(); };
    store.startIfNeeded();
    ManagerWindowController::shared().showWindow();
}

bool AppDelegate::applicationShouldHandleReopen() {
    ManagerWindowController::shared().showWindow();
    return true;
}

void AppDelegate::applicationWillTerminate() {
    AppStateStore& store = AppStateStore::shared();
    store.stopMonitoring();
    store.flushSettings();
}

}  // namespace halvorn
