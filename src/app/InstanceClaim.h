#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

#include <QObject>

#include "posix/FileDescriptor.h"
#include "xdg/RuntimeFiles.h"

class QLocalServer;

namespace halvorn {

// Makes the program run once per user. The first process takes an exclusive lock on a file in
// the runtime folder and, holding it for its whole life, listens on a local socket beside it; a
// later process finds the lock taken, hands "reopen" to the holder over the socket and ends.
// The lock decides, never the socket: a socket is removed only by the lock's holder, so a live
// instance's socket is never deleted, and one left by a crashed instance is replaced.
class InstanceClaim final : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        primary,    // this process is the instance; `onReopen` runs for each later launch
        handedOff,  // the running instance took the request; this process should end
        failed,     // an instance runs but did not take the request in time
    };

    explicit InstanceClaim(std::filesystem::path directory, QObject* parent = nullptr);
    ~InstanceClaim() override;

    // Decides at once, before any slow start-up work. `handOffLimit` bounds the wait for a
    // running instance that is still starting to listen.
    Outcome claim(std::chrono::milliseconds handOffLimit = std::chrono::seconds(10));

    std::function<void()> onReopen;

    std::filesystem::path lockFile() const { return directory_ / platform::instanceLockFileName; }
    std::filesystem::path socketFile() const { return directory_ / platform::instanceSocketFileName; }

private:
    bool takeLock();
    void listen();
    Outcome handOff(std::chrono::milliseconds limit);

    std::filesystem::path directory_;
    FileDescriptor lock_;
    QLocalServer* server_ = nullptr;
};

}  // namespace halvorn
