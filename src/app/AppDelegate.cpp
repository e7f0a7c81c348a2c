/*
 * Wires the shared store to the status bar, capsule, console and quota alert controllers at
 * launch, routes each surface's request for the console to the console's showWindow, then starts
 * the store and shows the console. Reopening shows the console again. Quitting, through the
 * aboutToQuit connection made in the constructor, stops monitoring and flushes settings. The
 * render-state callback is set before startIfNeeded, so any change the start produces already
 * reaches the surfaces.
 */
#include "AppDelegate.h"

#include <QCoreApplication>

#include "CapsuleController.h"
#include "ManagerWindowController.h"
#include "QuotaAlertController.h"
#include "SharedStore.h"
#include "StatusBarController.h"

namespace halvorn {

AppDelegate::AppDelegate(QObject* parent) : QObject(parent) {
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
}

void AppDelegate::applicationDidFinishLaunching() {
    AppStateStore& store = sharedStore();
    StatusBarController::shared().attach(store);
    CapsuleController::shared().attach(store);
    ManagerWindowController::shared().attach(store);
    QuotaAlertController::shared().attach(store);
    // Whatever asks for the console gets it straight from its window's controller.
    ManagerWindowController* console = &ManagerWindowController::shared();
    connect(&StatusBarController::shared(), &StatusBarController::openManagerRequested, console,
            &ManagerWindowController::showWindow);
    connect(&CapsuleController::shared(), &CapsuleController::openManagerRequested, console,
            &ManagerWindowController::showWindow);
    connect(&QuotaAlertController::shared(), &QuotaAlertController::openManagerRequested, console,
            &ManagerWindowController::showWindow);
    // The console resets the capsule only through this callback, which forwards to the capsule
    // controller.
    ManagerWindowController::shared().resetCapsulePosition = [] {
        CapsuleController::shared().resetPositionToDefault();
    };
    // Only the status bar and capsule re-sync on render state changes.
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
    AppStateStore& store = sharedStore();
    store.stopMonitoring();
    store.settingsStore().flushSettings();
}

}  // namespace halvorn
