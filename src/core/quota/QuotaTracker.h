#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "ActivitySeries.h"
#include "model/ConversationRecord.h"
#include "model/Instant.h"
#include "model/QuotaSettings.h"
#include "model/QuotaSnapshot.h"

namespace halvorn {

namespace QuotaCalculator {
struct Anchors;
}

// The quota snapshot of a list of records that changes a few records at a time. It gives exactly
// what QuotaCalculator::computeSnapshot gives for the same records, settings and instant, at a
// cost that follows the records that changed and the steps of the last hours, not every step of
// the week.
//
// For each record it keeps what its older steps add to today and to the week (those change only
// at midnight) apart from its steps of the last hours, which are counted afresh on every call,
// and it keeps the sums of all records. A changed record's share is taken out of the sums and put
// back. The sums are exact, so that taking out undoes putting in; they give what the one-shot
// pass's saturating sums give as long as no token count is negative, and a list with a negative
// one is computed the one-shot way. Pure like computeSnapshot: no clock, no I/O. The caller says
// which records changed.
class QuotaTracker {
public:
    // The records at these places were replaced; the others and their order stayed as they were.
    void recordsChanged(const std::vector<size_t>& places);
    // Any record may have changed, come or gone.
    void recordsReplaced() { replaced_ = true; }

    QuotaSnapshot snapshot(const std::vector<ConversationRecord>& records, const QuotaSettings& settings, Instant now);

private:
    using Wide = __int128;

    struct WideTotals {
        Wide inputTokens = 0;
        Wide cacheReadTokens = 0;
        Wide outputTokens = 0;
        Wide stepCount = 0;

        void add(const StepUsage& step);
        void add(const WideTotals& other, int sign);
    };

    struct WideBucket {
        Wide actualTokens = 0;
        Wide stepCount = 0;
    };

    // What one record adds to today and to the week outside its recent steps.
    struct EarlierShare {
        WideTotals today;
        WideTotals week;
        std::vector<std::pair<uint8_t, WideBucket>> todayBuckets;  // by hour, only hours with steps
        std::vector<std::pair<uint8_t, WideBucket>> weekBuckets;   // by day, only days with steps
    };

    struct Entry {
        bool known = false;
        // What the entry was made from: the step list (held, so that its storage is not reused
        // for another list meanwhile), the folded sums and the modification instant.
        StepList steps;
        int64_t foldedCount = 0;
        int64_t foldedActualTokens = 0;
        uint64_t foldedNewestBits = 0;
        uint64_t foldedLastBits = 0;
        uint64_t lastModifiedBits = 0;

        bool hasSteps = false;
        bool exact = true;  // no token count that is summed is negative
        // Steps from this instant on are counted afresh on every call; the older ones are in
        // `earlier`.
        Instant recentFrom;
        double newestStep = 0;  // the latest step instant, as the one-shot pass takes it
        Instant lastActiveAt;
        int64_t totalActualTokens = 0;
        EarlierShare earlier;
        std::vector<uint32_t> recent;  // indices into `steps`, in line order, of the steps counted afresh
        double refreshAt = std::numeric_limits<double>::infinity();
    };

    static bool sameFolded(const Entry& entry, const FoldedSteps& folded);
    static bool madeFrom(const Entry& entry, const ConversationRecord& record);
    void startDay(Instant todayStart, Instant weekStart);
    void take(size_t place, const ConversationRecord& record, const QuotaCalculator::Anchors& anchors);
    void putIn(size_t place, Entry& entry, int sign);

    std::vector<Entry> entries_;
    std::vector<size_t> changed_;
    bool replaced_ = true;
    double lastNow_ = -std::numeric_limits<double>::infinity();

    // The day the entries were made for, and where its steps go in the series.
    std::optional<std::pair<uint64_t, uint64_t>> day_;
    std::optional<ActivitySeries> dayPlaces_;

    // The sums over every entry.
    WideTotals today_;
    WideTotals week_;
    std::array<WideBucket, ActivitySeries::todayBucketCount> todayBuckets_{};
    std::array<WideBucket, ActivitySeries::weekBucketCount> weekBuckets_{};
    size_t inexact_ = 0;
    std::set<std::pair<double, size_t>> byRecency_;  // (-recency, place) of the records with steps
    std::set<size_t> withRecentSteps_;
};

}  // namespace halvorn
