#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include <QObject>

#include "model/Instant.h"

namespace halvorn {

class AppStateStore;

// Keeps the state file that other programs read in step with the store: after every published
// snapshot and every resource sample it hands the encoded figures to `write`. Nothing is written
// before the first snapshot is published, since the store's initial empty snapshot would claim a
// full quota. Encoding and writing a few hundred bytes to the runtime folder is cheap enough for
// the main thread.
class StatusStatePublisher final : public QObject {
    Q_OBJECT

public:
    StatusStatePublisher(AppStateStore& store, std::function<bool(std::string_view)> write,
                         std::function<Instant()> clock, int64_t pid, QObject* parent = nullptr);

    // Writes the current figures now (once a snapshot has been published).
    void publish();

private:
    AppStateStore& store_;
    std::function<bool(std::string_view)> write_;
    std::function<Instant()> clock_;
    int64_t pid_;
    bool hasSnapshot_ = false;
};

}  // namespace halvorn
