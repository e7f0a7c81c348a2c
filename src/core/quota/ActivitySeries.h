#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "LocalClockHours.h"
#include "model/Instant.h"
#include "model/TimeBucket.h"
#include "model/TokenTotals.h"

namespace halvorn {

// The three chart series of one quota computation: filled during the step pass, built after it.
// Every calendar question is answered once, at construction, so that placing a step is a few
// comparisons.
class ActivitySeries {
public:
    static constexpr int fiveHourBucketCount = 15;
    static constexpr double fiveHourBucketSeconds = 1200;
    static constexpr int todayBucketCount = 24;
    static constexpr int weekBucketCount = 7;

    // `todayEnd` is the latest instant a today step can have (the future tolerance included).
    ActivitySeries(Instant windowStart, Instant todayStart, Instant todayEnd, Instant weekStart);

    // Callers add only steps that lie in the series' period. These run per step, so they are
    // inline and do no calendar work.
    void addToFiveHours(Instant timestamp, int64_t actualTokens) {
        const double slices = (timestamp - windowStart_) / fiveHourBucketSeconds;
        const auto index = static_cast<size_t>(std::clamp(slices, 0.0, double{fiveHourBucketCount - 1}));
        count(fiveHours_[index], actualTokens);
    }

    void addToToday(Instant timestamp, int64_t actualTokens) { count(today_[todayIndexOf(timestamp)], actualTokens); }
    size_t todayIndexOf(Instant timestamp) const {
        return static_cast<size_t>(std::clamp(todayHours_.hourOf(timestamp), 0, todayBucketCount - 1));
    }

    // The step's day is the number of the week's later midnights it has reached (the same as
    // whole days from the week's start to the start of its day). A step on no day of the week,
    // in the first seconds of tomorrow, is counted nowhere here.
    void addToWeek(Instant timestamp, int64_t actualTokens) {
        const size_t index = weekIndexOf(timestamp);
        if (index < week_.size()) count(week_[index], actualTokens);
    }
    // weekBucketCount for a step on no day of the week.
    size_t weekIndexOf(Instant timestamp) const {
        const double t = timestamp.secondsSinceReferenceDate;
        size_t index = 0;
        for (size_t i = 1; i < dayStarts_.size(); ++i) index += t >= dayStarts_[i] ? 1 : 0;
        return index;
    }

    // Sums of steps placed elsewhere with the index functions above, added in one go.
    void addToTodayBucket(size_t index, int64_t actualTokens, int64_t stepCount) {
        add(today_[index], actualTokens, stepCount);
    }
    void addToWeekBucket(size_t index, int64_t actualTokens, int64_t stepCount) {
        add(week_[index], actualTokens, stepCount);
    }

    std::vector<TimeBucket> fiveHourBuckets() const;
    std::vector<TimeBucket> todayBuckets() const;
    std::vector<TimeBucket> weekBuckets() const;

private:
    struct Tally {
        int64_t actualTokens = 0;
        int64_t stepCount = 0;
    };
    static void count(Tally& tally, int64_t actualTokens) { add(tally, actualTokens, 1); }
    static void add(Tally& tally, int64_t actualTokens, int64_t stepCount) {
        tally.actualTokens = saturatingAdd(tally.actualTokens, actualTokens);
        tally.stepCount = saturatingAdd(tally.stepCount, stepCount);
    }

    Instant windowStart_;
    Instant todayStart_;
    Instant weekStart_;
    LocalClockHours todayHours_;
    // Local midnights: the week's seven days and the start of tomorrow.
    std::array<double, weekBucketCount + 1> dayStarts_{};

    std::array<Tally, fiveHourBucketCount> fiveHours_{};
    std::array<Tally, todayBucketCount> today_{};
    std::array<Tally, weekBucketCount> week_{};
};

}  // namespace halvorn
