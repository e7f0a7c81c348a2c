#include "InstanceClaim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <thread>

#include <QLocalServer>
#include <QLocalSocket>

namespace halvorn {

namespace {

constexpr char reopenMessage[] = "reopen\n";

QString socketName(const std::filesystem::path& file) { return QString::fromStdString(file.string()); }

}  // namespace

InstanceClaim::InstanceClaim(std::filesystem::path directory, QObject* parent)
    : QObject(parent), directory_(std::move(directory)) {}

InstanceClaim::~InstanceClaim() = default;

InstanceClaim::Outcome InstanceClaim::claim(std::chrono::milliseconds handOffLimit) {
    // With no private folder to hold the lock the program still runs, as one unguarded copy.
    if (directory_.empty()) return Outcome::primary;
    ::mkdir(directory_.c_str(), 0700);
    if (takeLock()) {
        listen();
        return Outcome::primary;
    }
    if (!lock_) return Outcome::primary;  // the lock file cannot be opened at all
    return handOff(handOffLimit);
}

bool InstanceClaim::takeLock() {
    lock_ = FileDescriptor(::open(lockFile().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock_) return false;
    // Held until the process ends; the kernel drops it with the process, also after a crash.
    return ::flock(lock_.get(), LOCK_EX | LOCK_NB) == 0;
}

void InstanceClaim::listen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Only the lock's holder gets here, so a socket already there was left by an instance that
    // has ended.
    QLocalServer::removeServer(socketName(socketFile()));
    if (!server_->listen(socketName(socketFile()))) return;
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server_->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            const auto handle = [this, client] {
                if (!client->canReadLine()) return;
                const bool reopen = client->readLine().startsWith("reopen");
                client->disconnectFromServer();
                if (reopen && onReopen) onReopen();
            };
            connect(client, &QLocalSocket::readyRead, this, handle);
            handle();  // the request may have arrived with the connection
        }
    });
}

InstanceClaim::Outcome InstanceClaim::handOff(std::chrono::milliseconds limit) {
    // The holder may still be on its way to listening; it is asked again until the limit.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
        // `halvorn --status` peeks at the lock for an instant; what looked taken may be free now.
        if (::flock(lock_.get(), LOCK_EX | LOCK_NB) == 0) {
            listen();
            return Outcome::primary;
        }
        QLocalSocket socket;
        socket.connectToServer(socketName(socketFile()));
        if (socket.waitForConnected(500)) {
            socket.write(reopenMessage);
            if (socket.waitForBytesWritten(2000)) {
                // Waiting for the holder to hang up makes sure it read the request.
                socket.waitForDisconnected(2000);
                return Outcome::handedOff;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return Outcome::failed;
}

}  // namespace halvorn
