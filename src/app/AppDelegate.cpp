#include "AppDelegate.h"

#include <QCoreApplication>

#include "AppStateStore.h"
#include "CapsuleController.h"
#include "ManagerWindowController.h"
#include "QuotaAlertController.h"
#include "StatusBarController.h"

namespace halvorn {

AppDelegate::AppDelegate(QObject* parent) : QObject(parent) {
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
}

void AppDelegate::applicationDidFinishLaunching() {
    AppStateStore& store = AppStateStore::shared();
    StatusBarController::shared().attach(store);
    CapsuleController::shared().attach(store);
    ManagerWindowController::shared().attach(store);
    QuotaAlertController::shared().attach(store);
    ManagerWindowController::shared().resetCapsulePosition = [] {
        CapsuleController::shared().resetPositionToDefault();
    };
    ManagerWindowController::shared().panelShowsWidePicture = [] {
        const StatusItem* item = StatusBarController::shared().statusItem();
        return item && item->showsWidePicture();
    };
    store.onRenderStateChanged = [] {
        StatusBarController::shared().sync();
        CapsuleController::shared().sync();
    };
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
