#include "QuotaTracker.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "QuotaCalculator.h"
#include "QuotaPass.h"
#include "RecentConversations.h"

namespace halvorn {

namespace {

using namespace QuotaCalculator;

// A step older than this before the instant an entry is made for can never be in the window
// again (the window only moves on); a minute of margin keeps rounding out of it.
constexpr double kRecentSpanSeconds = rollingWindowSeconds + 60;
// How long an entry's recent steps are counted afresh before the older of them move into its
// earlier share: an hour's worth of steps at most, however long nothing changes.
constexpr double kRefreshSeconds = 3600;

uint64_t bitsOf(Instant instant) { return std::bit_cast<uint64_t>(instant.secondsSinceReferenceDate); }

int64_t clamped(__int128 value) {
    if (value > std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
    if (value < std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

bool countsAreExact(const StepUsage& step) {
    return step.inputTokens >= 0 && step.cacheReadTokens >= 0 && step.outputTokens >= 0;
}

}  // namespace

void QuotaTracker::WideTotals::add(const StepUsage& step) {
    inputTokens += step.inputTokens;
    cacheReadTokens += step.cacheReadTokens;
    outputTokens += step.outputTokens;
    stepCount += 1;
}

void QuotaTracker::WideTotals::add(const WideTotals& other, int sign) {
    inputTokens += sign * other.inputTokens;
    cacheReadTokens += sign * other.cacheReadTokens;
    outputTokens += sign * other.outputTokens;
    stepCount += sign * other.stepCount;
}

void QuotaTracker::recordsChanged(const std::vector<size_t>& places) {
    changed_.insert(changed_.end(), places.begin(), places.end());
}

bool QuotaTracker::sameFolded(const Entry& entry, const FoldedSteps& folded) {
    return entry.foldedCount == folded.count && entry.foldedActualTokens == folded.actualTokens &&
           entry.foldedNewestBits == bitsOf(folded.newestTimestamp) &&
           entry.foldedLastBits == bitsOf(folded.lastTimestamp);
}

bool QuotaTracker::madeFrom(const Entry& entry, const ConversationRecord& record) {
    const bool sameSteps =
        entry.steps.empty() ? record.steps.empty()
                            : entry.steps.sharesStorageWith(record.steps) && entry.steps.size() == record.steps.size();
    return entry.known && sameSteps && sameFolded(entry, record.foldedSteps) &&
           entry.lastModifiedBits == bitsOf(record.lastModifiedAt);
}

void QuotaTracker::startDay(Instant todayStart, Instant weekStart) {
    entries_.clear();
    today_ = {};
    week_ = {};
    todayBuckets_ = {};
    weekBuckets_ = {};
    inexact_ = 0;
    byRecency_.clear();
    withRecentSteps_.clear();
    replaced_ = true;
    day_ = std::pair{bitsOf(todayStart), bitsOf(weekStart)};
    // Only the places of today's hours and the week's days are read from it: the series ends a
    // little after the day does, however long the day is.
    dayPlaces_.emplace(todayStart, todayStart, todayStart + 27 * 3600.0, weekStart);
}

// Adds an entry's share to the sums (sign 1) or takes it out again (sign -1).
void QuotaTracker::putIn(size_t place, Entry& entry, int sign) {
    today_.add(entry.earlier.today, sign);
    week_.add(entry.earlier.week, sign);
    for (const auto& [index, bucket] : entry.earlier.todayBuckets) {
        todayBuckets_[index].actualTokens += sign * bucket.actualTokens;
        todayBuckets_[index].stepCount += sign * bucket.stepCount;
    }
    for (const auto& [index, bucket] : entry.earlier.weekBuckets) {
        weekBuckets_[index].actualTokens += sign * bucket.actualTokens;
        weekBuckets_[index].stepCount += sign * bucket.stepCount;
    }
    const std::pair key{-recencyOf(entry.lastActiveAt), place};
    if (sign > 0) {
        if (!entry.exact) ++inexact_;
        if (entry.hasSteps) byRecency_.insert(key);
        if (!entry.recent.empty()) withRecentSteps_.insert(place);
    } else {
        if (!entry.exact) --inexact_;
        byRecency_.erase(key);
        withRecentSteps_.erase(place);
    }
}

// Makes the entry of the record at `place` for the instant of `anchors`: afresh, or, when the
// record's steps only grew (the scanner appends in place), by counting the new steps alone.
void QuotaTracker::take(size_t place, const ConversationRecord& record, const QuotaCalculator::Anchors& anchors) {
    Entry& entry = entries_[place];
    const FoldedSteps& folded = record.foldedSteps;
    const bool appended = entry.known && entry.steps.sharesStorageWith(record.steps) &&
                          entry.steps.size() < record.steps.size() && sameFolded(entry, folded);
    if (entry.known) putIn(place, entry, -1);
    size_t from = 0;
    if (appended) {
        from = entry.steps.size();
    } else {
        entry = Entry{};
        entry.known = true;
        entry.recentFrom = anchors.now - kRecentSpanSeconds;
        // As the one-shot pass: folded steps first, then the kept ones in line order.
        entry.totalActualTokens = folded.actualTokens;
        entry.newestStep = folded.newestTimestamp.secondsSinceReferenceDate;
        entry.foldedCount = folded.count;
        entry.foldedActualTokens = folded.actualTokens;
        entry.foldedNewestBits = bitsOf(folded.newestTimestamp);
        entry.foldedLastBits = bitsOf(folded.lastTimestamp);
        const StepList::Summary& kept = record.steps.summary();
        if (kept.actualTokensExact && kept.latest < anchors.weekStart.secondsSinceReferenceDate) {
            // Older than the week, all of them: only the record's own sums read them.
            entry.totalActualTokens = saturatingAdd(entry.totalActualTokens, kept.actualTokens);
            entry.newestStep = std::max(entry.newestStep, kept.latest);
            from = record.steps.size();
        }
    }
    entry.steps = record.steps;
    entry.lastModifiedBits = bitsOf(record.lastModifiedAt);
    entry.hasSteps = record.hasSteps();

    const ActivitySeries& places = *dayPlaces_;
    EarlierShare& earlier = entry.earlier;
    const auto addTo = [](std::vector<std::pair<uint8_t, WideBucket>>& buckets, size_t index, int64_t actual) {
        auto found = std::find_if(buckets.begin(), buckets.end(), [&](const auto& b) { return b.first == index; });
        if (found == buckets.end()) found = buckets.insert(buckets.end(), {static_cast<uint8_t>(index), WideBucket{}});
        found->second.actualTokens += actual;
        found->second.stepCount += 1;
    };
    for (size_t i = from; i < record.steps.size(); ++i) {
        const StepUsage& step = record.steps[i];
        const Instant t = step.timestamp;
        const int64_t actual = saturatingAdd(step.inputTokens, step.outputTokens);
        entry.totalActualTokens = saturatingAdd(entry.totalActualTokens, actual);
        entry.newestStep = std::max(entry.newestStep, t.secondsSinceReferenceDate);
        if (t >= entry.recentFrom) {
            entry.recent.push_back(static_cast<uint32_t>(i));
            entry.exact = entry.exact && countsAreExact(step);
        } else if (t >= anchors.weekStart) {
            // Before the window for good: today's and the week's alone, as the one-shot pass
            // counts it.
            entry.exact = entry.exact && countsAreExact(step);
            earlier.week.add(step);
            const size_t day = places.weekIndexOf(t);
            if (day < ActivitySeries::weekBucketCount) addTo(earlier.weekBuckets, day, actual);
            if (t >= anchors.todayStart) {
                earlier.today.add(step);
                addTo(earlier.todayBuckets, places.todayIndexOf(t), actual);
            }
        }
    }
    entry.lastActiveAt = record.lastModifiedAt;
    // Only a strictly later step replaces the modification instant.
    if (entry.newestStep > entry.lastActiveAt.secondsSinceReferenceDate) entry.lastActiveAt = Instant{entry.newestStep};
    if (!entry.recent.empty() && entry.refreshAt == std::numeric_limits<double>::infinity()) {
        entry.refreshAt = anchors.now.secondsSinceReferenceDate + kRefreshSeconds;
    }
    putIn(place, entry, 1);
}

QuotaSnapshot QuotaTracker::snapshot(const std::vector<ConversationRecord>& records, const QuotaSettings& settings,
                                     Instant now) {
    const Anchors anchors = anchorsAt(now);
    // A new day moves today's and the week's bounds; a clock set back may bring steps an entry
    // counts as earlier into the window again.
    if (!day_ || *day_ != std::pair{bitsOf(anchors.todayStart), bitsOf(anchors.weekStart)} ||
        !(now.secondsSinceReferenceDate >= lastNow_)) {
        startDay(anchors.todayStart, anchors.weekStart);
    }
    lastNow_ = now.secondsSinceReferenceDate;
    if (records.size() != entries_.size()) replaced_ = true;
    if (replaced_) {
        for (size_t place = records.size(); place < entries_.size(); ++place) {
            if (entries_[place].known) putIn(place, entries_[place], -1);
        }
        entries_.resize(records.size());
        for (size_t place = 0; place < records.size(); ++place) {
            if (!madeFrom(entries_[place], records[place])) take(place, records[place], anchors);
        }
    } else {
        for (const size_t place : changed_) {
            if (place < records.size() && !madeFrom(entries_[place], records[place]))
                take(place, records[place], anchors);
        }
    }
    replaced_ = false;
    changed_.clear();
    if (inexact_ > 0) return computeSnapshot(records, settings, now);

    std::vector<size_t> due;
    for (const size_t place : withRecentSteps_) {
        if (entries_[place].refreshAt <= now.secondsSinceReferenceDate) due.push_back(place);
    }
    for (const size_t place : due) take(place, records[place], anchors);

    const Calibration calibration = calibrationOf(settings, now);
    PeriodTallies periods(anchors, calibration);
    RecordsFound found{-std::numeric_limits<double>::infinity(), 0, {}};
    std::vector<ConversationTally> recentTallies;
    recentTallies.reserve(withRecentSteps_.size());
    // In record order, and each record's steps in line order, as the one-shot pass meets them.
    for (const size_t place : withRecentSteps_) {
        const Entry& entry = entries_[place];
        ConversationTally tally{place, entry.lastActiveAt, 0, 0, entry.totalActualTokens};
        for (const uint32_t index : entry.recent) {
            const StepUsage& step = entry.steps[index];
            found.latestStep = std::max(found.latestStep, step.timestamp.secondsSinceReferenceDate);
            if (anchors.mayCount(step.timestamp)) {
                periods.add(step, saturatingAdd(step.inputTokens, step.outputTokens), tally);
            }
        }
        if (tally.stepCount5h > 0) ++found.activeConversations;
        recentTallies.push_back(tally);
    }

    // The earlier shares: every count in them is non-negative, so adding their exact sums held
    // at the limit gives what adding their steps one by one would.
    const auto addTotals = [](TokenTotals& totals, const WideTotals& sums) {
        totals.inputTokens = saturatingAdd(totals.inputTokens, clamped(sums.inputTokens));
        totals.cacheReadTokens = saturatingAdd(totals.cacheReadTokens, clamped(sums.cacheReadTokens));
        totals.outputTokens = saturatingAdd(totals.outputTokens, clamped(sums.outputTokens));
        totals.stepCount = saturatingAdd(totals.stepCount, clamped(sums.stepCount));
    };
    addTotals(periods.today, today_);
    addTotals(periods.week, week_);
    for (size_t i = 0; i < todayBuckets_.size(); ++i) {
        const WideBucket& bucket = todayBuckets_[i];
        if (bucket.stepCount != 0) {
            periods.series.addToTodayBucket(i, clamped(bucket.actualTokens), clamped(bucket.stepCount));
        }
    }
    for (size_t i = 0; i < weekBuckets_.size(); ++i) {
        const WideBucket& bucket = weekBuckets_[i];
        if (bucket.stepCount != 0) {
            periods.series.addToWeekBucket(i, clamped(bucket.actualTokens), clamped(bucket.stepCount));
        }
    }

    // The recent list needs the tallies of its few records only.
    for (auto it = byRecency_.begin(); it != byRecency_.end() && found.tallies.size() < recentConversationLimit; ++it) {
        const size_t place = it->second;
        const auto counted =
            std::lower_bound(recentTallies.begin(), recentTallies.end(), place,
                             [](const ConversationTally& tally, size_t p) { return tally.recordIndex < p; });
        if (counted != recentTallies.end() && counted->recordIndex == place) {
            found.tallies.push_back(*counted);
        } else {
            const Entry& entry = entries_[place];
            found.tallies.push_back(ConversationTally{place, entry.lastActiveAt, 0, 0, entry.totalActualTokens});
        }
    }
    return finishSnapshot(periods, std::move(found), records, settings);
}

}  // namespace halvorn
