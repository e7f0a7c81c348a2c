/*
 * Connects the store's signals to the state file. A snapshot signal marks that real figures exist
 * and then publishes, while a metrics signal only republishes. Each publication reads both
 * snapshot and metrics from the store at that moment, stamps them with the clock and pid, and
 * appends a newline.
 */
#include "StatusStatePublisher.h"

#include "AppStateStore.h"
#include "json/StatusState.h"

namespace halvorn {

StatusStatePublisher::StatusStatePublisher(AppStateStore& store, std::function<bool(std::string_view)> write,
                                           std::function<Instant()> clock, int64_t pid, QObject* parent)
    : QObject(parent), store_(store), write_(std::move(write)), clock_(std::move(clock)), pid_(pid) {
    connect(&store_, &AppStateStore::snapshotChanged, this, [this] {
        // Set before publish(), which returns at once while this is false.
        hasSnapshot_ = true;
        publish();
    });
    connect(&store_, &AppStateStore::systemMetricsChanged, this, &StatusStatePublisher::publish);
}

void StatusStatePublisher::publish() {
    if (!hasSnapshot_) return;
    const StatusState state = makeStatusState(store_.snapshot(), store_.systemMetrics(), clock_(), pid_);
    // A failed write keeps the previous file; the next publication tries again.
    if (const auto text = encodeStatusState(state)) write_(*text + "\n");
}

}  // namespace halvorn
