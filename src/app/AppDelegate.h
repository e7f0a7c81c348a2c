#pragma once

#include <QObject>

class QLocalServer;

namespace halvorn {

class AppStateStore;

// Connects the store to the surfaces at launch, answers a second launch's "reopen", and stops
// monitoring when the program quits. The program keeps running when its last window closes.
class AppDelegate final : public QObject {
    Q_OBJECT

public:
    explicit AppDelegate(QObject* parent = nullptr);

    void applicationDidFinishLaunching();
    void applicationShouldHandleReopen();
    void applicationWillTerminate();

    // Hands "reopen" to a running instance; true when one took it, and this process should end.
    static bool handOffToRunningInstance();

private:
    void listenForReopen();

    QLocalServer* server_ = nullptr;
};

}  // namespace halvorn
