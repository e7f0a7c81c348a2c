#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <random>
#include <set>

#include "ScopedTimeZone.h"
#include "model/FoldedSteps.h"
#include "report/UsageReport.h"

namespace halvorn {
namespace {

Instant utc(const char* text) { return *parseIso8601(text); }

StepUsage step(Instant at, int64_t input, int64_t output, int64_t cache = 0) {
    StepUsage s;
    s.timestamp = at;
    s.inputTokens = input;
    s.outputTokens = output;
    s.cacheReadTokens = cache;
    return s;
}

ConversationRecord record(const std::string& id, std::vector<StepUsage> steps) {
    ConversationRecord r;
    r.id = SharedString(id);
    r.title = SharedString("会话 " + id);
    r.steps = StepList(std::move(steps));
    return r;
}

// The report worked out the slow way, from the steps and the C library alone: every local day
// from midnight to midnight, every window start five minutes apart through it.
struct DirectDay {
    UsageTotals totals;
    std::set<size_t> conversations;
    int64_t peak = 0;
};

std::map<LocalDate, DirectDay> directDaily(const std::vector<ConversationRecord>& records) {
    std::map<LocalDate, DirectDay> days;
    for (size_t r = 0; r < records.size(); ++r) {
        for (const StepUsage& s : records[r].steps) {
            DirectDay& day = days[*LocalCalendar::date(s.timestamp)];
            UsageSlot one;
            one.add(s);
            day.totals.add(one);
            day.conversations.insert(r);
        }
    }
    for (auto& [date, day] : days) {
        std::tm fields{};
        fields.tm_year = date.year - 1900;
        fields.tm_mon = date.month - 1;
        fields.tm_mday = date.day;
        fields.tm_isdst = -1;
        const double start = static_cast<double>(std::mktime(&fields));
        fields = {};
        fields.tm_year = date.year - 1900;
        fields.tm_mon = date.month - 1;
        fields.tm_mday = date.day + 1;
        fields.tm_isdst = -1;
        const double end = static_cast<double>(std::mktime(&fields));
        for (double window = start; window < end; window += 300) {
            int64_t sum = 0;
            for (const auto& rec : records) {
                for (const StepUsage& s : rec.steps) {
                    // A step counts in the window of its five-minute slot.
                    const double slotStart = std::floor(s.timestamp.unixSeconds() / 300) * 300;
                    if (window <= slotStart && slotStart < window + 5 * 3600) sum += s.actualTokens();
                }
            }
            day.peak = std::max(day.peak, sum);
        }
    }
    return days;
}

// Steps spread over days with clock changes, a day left empty, a step on midnight and busy hours
// on both sides of a midnight.
std::vector<ConversationRecord> history(const char* zone, const char* start, uint32_t seed) {
    testing::ScopedTimeZone tz(zone);
    std::mt19937 random(seed);
    std::vector<ConversationRecord> records;
    const Instant from = utc(start);
    const LocalDate emptyDay = *LocalCalendar::date(from + 4 * 86400.0);
    for (int conversation = 0; conversation < 4; ++conversation) {
        std::vector<StepUsage> steps;
        Instant at = from + std::uniform_real_distribution<double>(0, 7200)(random);
        while (at < from + 9 * 86400.0) {
            steps.push_back(step(at, std::uniform_int_distribution<int64_t>(0, 90000)(random),
                                 std::uniform_int_distribution<int64_t>(0, 9000)(random), 17));
            // Mostly minutes apart, now and then a gap of most of a day.
            at = at + (random() % 9 == 0 ? std::uniform_real_distribution<double>(20000, 80000)(random)
                                         : std::uniform_real_distribution<double>(30, 1500)(random));
            // Nothing on the fifth day: a day with no steps has no row.
            while (LocalCalendar::date(at) == emptyDay) at = at + 3600.0;
        }
        records.push_back(record("c" + std::to_string(conversation), std::move(steps)));
    }
    // Exactly on a local midnight, with a window from the evening before that reaches past it.
    const Instant onMidnight = *LocalCalendar::startOfDay(from + 6 * 86400.0);
    records.push_back(record("edge", {step(onMidnight - 3600, 2000000, 1), step(onMidnight, 3000000, 1),
                                      step(onMidnight + 3 * 3600, 4000000, 1)}));
    return records;
}

TEST(UsageReportTest, DailyRowsAndPeaksMatchADirectComputationAcrossClockChanges) {
    // Nine days each, around the clocks going forward and back in two zones (New York: 8 March and
    // 1 November; Berlin: 29 March and 25 October), and in a zone half an hour off the hour.
    const struct {
        const char* zone;
        const char* start;
        uint32_t seed;
    } cases[] = {{"America/New_York", "2026-03-05T00:00:00Z", 7},
                 {"America/New_York", "2026-10-29T00:00:00Z", 8},
                 {"Europe/Berlin", "2026-03-26T00:00:00Z", 11},
                 {"Europe/Berlin", "2026-10-22T00:00:00Z", 12},
                 {"Asia/Kolkata", "2026-03-05T00:00:00Z", 3}};
    for (const auto& [zone, start, seed] : cases) {
        SCOPED_TRACE(std::string(zone) + " " + start);
        const auto records = history(zone, start, seed);
        testing::ScopedTimeZone tz(zone);
        const auto direct = directDaily(records);
        const PeriodReport report = periodReport(records, ReportKind::daily, {}, 1e6);
        ASSERT_EQ(report.rows.size(), direct.size());
        UsageTotals sum;
        size_t index = 0;
        for (const auto& [date, day] : direct) {
            const PeriodRow& row = report.rows[index++];
            EXPECT_EQ(row.period, date);
            EXPECT_EQ(row.totals, day.totals) << date.month << "-" << date.day;
            EXPECT_EQ(row.conversations, static_cast<int64_t>(day.conversations.size()));
            EXPECT_EQ(row.peakWindowTokens, day.peak) << date.month << "-" << date.day;
            EXPECT_DOUBLE_EQ(row.peakWindowShare, static_cast<double>(day.peak) / 1e6);
            EXPECT_NE(date, *LocalCalendar::date(utc(start) + 4 * 86400.0)) << "the empty day has no row";
            sum.add(day.totals);
        }
        EXPECT_EQ(report.total.totals, sum);
        EXPECT_EQ(report.total.conversations, 5);
    }
}

TEST(UsageReportTest, AStepOnMidnightBelongsToTheNewDayAndTheWindowRunsPastMidnight) {
    testing::ScopedTimeZone tz("Europe/Berlin");
    const Instant midnight = utc("2026-03-11T23:00:00Z");  // 12 March, 00:00 in Berlin
    const auto records = std::vector{record("a", {step(midnight - 600, 10, 0), step(midnight, 1000, 0)}),
                                     record("b", {step(midnight + 4 * 3600, 100000, 0)})};
    const PeriodReport report = periodReport(records, ReportKind::daily, {}, 1000);
    ASSERT_EQ(report.rows.size(), 2u);
    EXPECT_EQ(report.rows[0].period, (LocalDate{2026, 3, 11}));
    EXPECT_EQ(report.rows[0].totals.steps, 1);
    // Its window from 23:50 holds the next day's steps up to 04:50.
    EXPECT_EQ(report.rows[0].peakWindowTokens, 101010);
    EXPECT_EQ(report.rows[1].period, (LocalDate{2026, 3, 12}));
    EXPECT_EQ(report.rows[1].totals.inputTokens, 101000);
    EXPECT_EQ(report.rows[1].conversations, 2);
    EXPECT_DOUBLE_EQ(report.rows[1].peakWindowShare, 101.0);
}

TEST(UsageReportTest, MonthsRangesAndConversations) {
    testing::ScopedTimeZone tz("Asia/Shanghai");
    const auto records =
        std::vector{record("a", {step(utc("2026-01-31T15:59:00Z"), 1, 1), step(utc("2026-01-31T16:00:00Z"), 2, 2, 5)}),
                    record("b", {step(utc("2026-02-10T01:00:00Z"), 4, 4), step(utc("2026-03-01T01:00:00Z"), 8, 8)})};
    const PeriodReport months = periodReport(records, ReportKind::monthly, {}, 100);
    ASSERT_EQ(months.rows.size(), 3u);
    EXPECT_EQ(months.rows[0].period, (LocalDate{2026, 1, 1}));
    EXPECT_EQ(months.rows[0].totals.actualTokens(), 2);  // 23:59 on 31 January in Shanghai
    EXPECT_EQ(months.rows[1].totals.actualTokens(), 12);
    EXPECT_EQ(months.rows[1].conversations, 2);
    EXPECT_EQ(months.rows[1].peakWindowTokens, 8);  // the busiest of its days
    EXPECT_EQ(months.total.peakWindowTokens, 16);   // 31 January's window reaches into February

    const ReportRange february{LocalDate{2026, 2, 1}, LocalDate{2026, 2, 28}};
    const PeriodReport ranged = periodReport(records, ReportKind::daily, february, 100);
    ASSERT_EQ(ranged.rows.size(), 2u);
    EXPECT_EQ(ranged.total.totals.steps, 2);

    const auto rows = conversationReport(records, {});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, "b") << "the latest activity first";
    EXPECT_EQ(rows[0].firstActivity, utc("2026-02-10T01:00:00Z"));
    EXPECT_EQ(rows[0].lastActivity, utc("2026-03-01T01:00:00Z"));
    EXPECT_EQ(rows[1].totals.cacheReadTokens, 5);
    const auto inFebruary = conversationReport(records, february);
    ASSERT_EQ(inFebruary.size(), 2u);
    EXPECT_EQ(inFebruary[0].id, "b");
    EXPECT_EQ(inFebruary[0].lastActivity, utc("2026-02-10T01:00:00Z"));
    EXPECT_EQ(inFebruary[1].totals.steps, 1);
    EXPECT_TRUE(conversationReport(records, {LocalDate{2027, 1, 1}, std::nullopt}).empty());
}

// Folding keeps sums per slot: folded, partly folded and unfolded history give the same rows.
TEST(UsageReportTest, FoldedHistoryGivesTheSameRows) {
    testing::ScopedTimeZone tz("America/New_York");
    const auto unfolded = history("America/New_York", "2026-03-05T00:00:00Z", 5);
    for (const Instant horizon : {utc("2026-03-09T12:00:00Z"), Instant{std::numeric_limits<double>::infinity()}}) {
        auto folded = unfolded;
        size_t foldedCount = 0;
        for (auto& r : folded) {
            StepList steps = r.steps;
            foldedCount += foldStepsBefore(horizon, steps, r.foldedSteps);
            r.steps = steps;
        }
        EXPECT_GT(foldedCount, 100u);
        for (const ReportKind kind : {ReportKind::daily, ReportKind::monthly}) {
            EXPECT_EQ(periodReport(folded, kind, {}, 5e5), periodReport(unfolded, kind, {}, 5e5));
        }
        EXPECT_EQ(conversationReport(folded, {}), conversationReport(unfolded, {}));
    }
}

// The report command adds conversations from several threads in no set order: the rows and the
// windows must not depend on it, not even where saturating sums of either sign meet in one slot.
TEST(UsageReportTest, TheOrderConversationsAreAddedInChangesNothing) {
    testing::ScopedTimeZone tz("Europe/Berlin");
    auto records = history("Europe/Berlin", "2026-03-26T00:00:00Z", 21);
    const Instant t = utc("2026-03-27T10:00:00Z");
    constexpr int64_t most = std::numeric_limits<int64_t>::max();
    for (const int64_t input : {most, most, -most, -most, int64_t{5}}) {
        records.push_back(record("x" + std::to_string(records.size()), {step(t, input, 0)}));
    }
    const PeriodReport inOrder = periodReport(records, ReportKind::daily, {}, 1e6);
    const auto rowsInOrder = conversationReport(records, {});
    std::mt19937 random(4);
    for (int shuffle = 0; shuffle < 4; ++shuffle) {
        std::vector<size_t> order(records.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::shuffle(order.begin(), order.end(), random);
        UsageHistory history;
        for (const size_t place : order) EXPECT_TRUE(history.add(place, records[place]));
        EXPECT_TRUE(history.complete());
        EXPECT_EQ(periodReport(history, ReportKind::daily, {}, 1e6), inOrder);
        EXPECT_EQ(conversationReport(history, {}), rowsInOrder);
        ASSERT_EQ(history.conversations().size(), records.size());
        EXPECT_EQ(history.conversations().back()->id, records.back().id.str()) << "read back in place order";
    }
}

// Out-of-order steps land in their own slots; a step no calendar holds is in no report.
TEST(UsageReportTest, SlotsStayInOrderAndUnplaceableStepsAreLeftOut) {
    FoldedSteps folded;
    const Instant t = utc("2026-05-01T10:00:00Z");
    for (const Instant at : {t, t + 900.0, t + 60.0, t - 3000.0, t + 910.0}) folded.add(step(at, 1, 1));
    folded.add(step(Instant{std::numeric_limits<double>::quiet_NaN()}, 5, 5));
    ASSERT_EQ(folded.perSlot.size(), 3u);
    EXPECT_LT(folded.perSlot[0].index, folded.perSlot[1].index);
    EXPECT_EQ(folded.perSlot[1].steps, 2);
    EXPECT_EQ(folded.perSlot[1].firstTimestamp, t);
    EXPECT_EQ(folded.perSlot[1].lastTimestamp, t + 60.0);
    EXPECT_EQ(folded.perSlot[2].steps, 2);
    EXPECT_EQ(folded.count, 6);
    ConversationRecord r = record("x", {});
    r.foldedSteps = folded;
    EXPECT_EQ(periodReport({r}, ReportKind::daily, {}, 1).total.totals.steps, 5);
}

}  // namespace
}  // namespace halvorn
