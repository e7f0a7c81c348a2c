#include "AppDelegate.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>

#include "AppStateStore.h"
#include "FloatingHUDController.h"
#include "StatusBarController.h"

namespace halvorn {

namespace {

// One name per user: another user's instance is never asked.
QString instanceSocketName() { return QStringLiteral("halvorn-instance-%1").arg(::getuid()); }

constexpr char reopenMessage[] = "reopen\n";

}  // namespace

AppDelegate::AppDelegate(QObject* parent) : QObject(parent) {
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
}

void AppDelegate::applicationDidFinishLaunching() {
    AppStateStore& store = AppStateStore::shared();
    StatusBarController::shared().attach(store);
    FloatingHUDController::shared().attach(store);
    store.onRenderStateChanged = [] {
        StatusBarController::shared().sync();
        FloatingHUDController::shared().sync();
    };
    store.startIfNeeded();
    listenForReopen();
}

void AppDelegate::applicationShouldHandleReopen() {
    // The console answers this once it exists; it installs itself as the store's open request.
    AppStateStore& store = AppStateStore::shared();
    if (store.onOpenManagerRequested) store.onOpenManagerRequested();
}

void AppDelegate::applicationWillTerminate() { AppStateStore::shared().stopMonitoring(); }

void AppDelegate::listenForReopen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a crashed instance would block the name; nobody answers on it any more.
    QLocalServer::removeServer(instanceSocketName());
    if (!server_->listen(instanceSocketName())) return;
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server_->nextPendingConnection()) {
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                if (client->readAll().startsWith("reopen")) applicationShouldHandleReopen();
                client->disconnectFromServer();
            });
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        }
    });
}

bool AppDelegate::handOffToRunningInstance() {
    QLocalSocket socket;
    socket.connectToServer(instanceSocketName());
    if (!socket.waitForConnected(500)) return false;
    socket.write(reopenMessage);
    return socket.waitForBytesWritten(500);
}

}  // namespace halvorn
