/*
 * Turns the tallies that the header's inline adders fill during a step pass into chart buckets
 * with labels and bounds. The constructor resolves the week's local midnights once, so weekIndexOf
 * only compares numbers. Each bucket function then reads its own tally array and asks the calendar
 * for bounds and labels after the pass, never per step.
 */
#include "ActivitySeries.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "LocalCalendar.h"
#include "text/TranslatableText.h"

namespace halvorn {

namespace {

// By (weekday + 6) mod 7, where the calendar's weekday 1 is Sunday.
// Source texts: the snapshot keeps them as they are, the chart translates them.
constexpr std::array<std::string_view, 7> weekdayLabels{HALVORN_TR_NOOP("Core", "日"), HALVORN_TR_NOOP("Core", "一"),
                                                        HALVORN_TR_NOOP("Core", "二"), HALVORN_TR_NOOP("Core", "三"),
                                                        HALVORN_TR_NOOP("Core", "四"), HALVORN_TR_NOOP("Core", "五"),
                                                        HALVORN_TR_NOOP("Core", "六")};
constexpr std::string_view todayLabel = HALVORN_TR_NOOP("Core", "今");

}  // namespace

ActivitySeries::ActivitySeries(Instant windowStart, Instant todayStart, Instant todayEnd, Instant weekStart)
    : windowStart_(windowStart), todayStart_(todayStart), weekStart_(weekStart), todayHours_(todayStart, todayEnd) {
    for (size_t i = 0; i < dayStarts_.size(); ++i) {
        // Day i's midnight is found by going i calendar days past the week start. If the calendar
        // cannot place it, the unrounded instant stands in. dayStarts_[7] ends up as tomorrow's
        // midnight.
        const Instant day = LocalCalendar::addingDays(static_cast<int64_t>(i), weekStart).value_or(weekStart);
        dayStarts_[i] = LocalCalendar::startOfDay(day).value_or(day).secondsSinceReferenceDate;
    }
}

std::vector<TimeBucket> ActivitySeries::fiveHourBuckets() const {
    std::vector<TimeBucket> buckets;
    buckets.reserve(fiveHours_.size());
    for (size_t i = 0; i < fiveHours_.size(); ++i) {
        // Fixed 1200-second slices from the window start: bucket 3 spans windowStart + 3600 to
        // windowStart + 4800, and 15 slices cover the 18000-second window.
        const Instant start = windowStart_ + fiveHourBucketSeconds * static_cast<double>(i);
        buckets.push_back(TimeBucket{static_cast<int64_t>(i), LocalCalendar::formatHourMinute(start), start,
                                     start + fiveHourBucketSeconds, fiveHours_[i].actualTokens,
                                     fiveHours_[i].stepCount});
    }
    return buckets;
}

std::vector<TimeBucket> ActivitySeries::todayBuckets() const {
    std::vector<TimeBucket> buckets;
    buckets.reserve(today_.size());
    for (size_t i = 0; i < today_.size(); ++i) {
        // Buckets are absolute hours from today's start rather than clock readings, and the label
        // comes from the index alone, so bucket 5 always reads 05:00.
        const Instant start = LocalCalendar::addingHours(static_cast<int64_t>(i), todayStart_).value_or(todayStart_);
        const Instant end = LocalCalendar::addingHours(1, start).value_or(start + 3600);
        char label[16];
        std::snprintf(label, sizeof label, "%02d:00", static_cast<int>(i));
        buckets.push_back(
            TimeBucket{static_cast<int64_t>(i), label, start, end, today_[i].actualTokens, today_[i].stepCount});
    }
    return buckets;
}

std::vector<TimeBucket> ActivitySeries::weekBuckets() const {
    std::vector<TimeBucket> buckets;
    buckets.reserve(week_.size());
    for (size_t i = 0; i < week_.size(); ++i) {
        const Instant start = LocalCalendar::addingDays(static_cast<int64_t>(i), weekStart_).value_or(weekStart_);
        const Instant end = LocalCalendar::addingDays(1, start).value_or(start + 86400);
        // The last bucket is today and gets its own label. Earlier ones take their weekday's
        // label: a Sunday (weekday 1) gives (1 + 6) % 7 = 0, the first label. An unplaceable day
        // falls back to that label too.
        std::string label(todayLabel);
        if (i + 1 < week_.size()) {
            const int weekday = LocalCalendar::weekday(start).value_or(1);
            label = weekdayLabels[static_cast<size_t>((weekday + 6) % 7)];
        }
        buckets.push_back(TimeBucket{static_cast<int64_t>(i), std::move(label), start, end, week_[i].actualTokens,
                                     week_[i].stepCount});
    }
    return buckets;
}

}  // namespace halvorn
