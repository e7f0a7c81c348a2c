#pragma once

#include <QObject>

class QSocketNotifier;

namespace halvorn {

// Turns SIGTERM, SIGINT and SIGHUP (a logout, a `kill`, Ctrl+C) into an ordinary quit of the
// event loop, so the program ends the way its quit command ends it: monitoring stops and the
// settings still being written reach the disk. The handler only writes a byte to a pipe; the
// quit itself happens on the main thread.
class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace halvorn
