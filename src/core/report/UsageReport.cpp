/*
 * Builds the daily, monthly and per-conversation reports from a UsageHistory. periodReport folds
 * each conversation's in-range days into one accumulator per period and into a total. It then
 * reads each period's busiest five-hour window from a running sum over the history's per-slot
 * actual tokens. conversationReport sums each conversation's in-range days into one row and sorts
 * the rows by latest activity. The record overloads first add every record, in order, to a fresh
 * history and then delegate.
 */
#include "UsageReport.h"

#include <algorithm>
#include <map>

namespace halvorn {

namespace {

// A window is 60 slots: five hours of five minutes.
constexpr int64_t windowSlots = 60;

struct PeriodAccumulator {
    UsageTotals totals;
    int64_t conversations = 0;
    // history.conversations() is walked one conversation at a time with all its days together, so
    // comparing with the last one counted is enough to count each conversation once per period;
    // SIZE_MAX stands for none counted yet.
    size_t lastConversation = SIZE_MAX;  // the one last counted in `conversations`
    int64_t peakWindowTokens = 0;
    // The slots of the period's days: the windows that start in them.
    std::vector<std::pair<int64_t, int64_t>> daySlots;
};

void count(PeriodAccumulator& period, const ConversationDay& day, size_t conversation) {
    period.totals.add(day.totals);
    if (period.lastConversation != conversation) {
        period.lastConversation = conversation;
        ++period.conversations;
    }
}

// The record's index is its place, so conversations() hands them back in the records' order.
UsageHistory& historyOf(const std::vector<ConversationRecord>& records, UsageHistory& history) {
    for (size_t place = 0; place < records.size(); ++place) history.add(place, records[place]);
    return history;
}

}  // namespace

PeriodReport periodReport(const UsageHistory& history, ReportKind kind, const ReportRange& range, double budget) {
    const auto periodOf = [kind](LocalDate date) {
        // Monthly reports key every day by day 1 of its month, so for example the 3rd and the 17th
        // of one month land in the same map entry; daily keeps the date itself.
        if (kind == ReportKind::monthly) date.day = 1;
        return date;
    };
    std::map<LocalDate, PeriodAccumulator> periods;
    PeriodAccumulator total;
    const std::vector<const ConversationHistory*> conversations = history.conversations();
    for (size_t conversation = 0; conversation < conversations.size(); ++conversation) {
        for (const ConversationDay& day : conversations[conversation]->days) {
            if (!range.contains(day.date)) continue;
            PeriodAccumulator& period = periods[periodOf(day.date)];
            count(period, day, conversation);
            count(total, day, conversation);
            const std::pair<int64_t, int64_t> slots{day.firstSlot, day.endSlot};
            // Every conversation active on a date brings that date's slot range again, so each
            // range is kept once and its windows are scanned once.
            if (std::find(period.daySlots.begin(), period.daySlots.end(), slots) == period.daySlots.end()) {
                period.daySlots.push_back(slots);
            }
        }
    }

    // A running sum over the slots of all conversations lets any window be read in two looks.
    std::vector<int64_t> slotIndex;
    // The leading 0 makes runningSum[k] the sum of the first k slots with steps. With slot 10
    // holding 5 tokens and slot 70 holding 3, runningSum is {0, 5, 8}, and windowAt(10) is
    // runningSum[1] - runningSum[0] = 5, because the window [10, 70) stops before 70.
    std::vector<int64_t> runningSum{0};
    for (const auto& [index, actual] : history.actualTokensBySlot()) {
        slotIndex.push_back(index);
        runningSum.push_back(saturatingAdd(runningSum.back(), actual));
    }
    // The number of slots with steps before `index`, which is also its position in runningSum.
    const auto position = [&](int64_t index) {
        return static_cast<size_t>(std::lower_bound(slotIndex.begin(), slotIndex.end(), index) - slotIndex.begin());
    };
    // The fullest window starting in [first, end) starts at a slot with steps, or at the last slot
    // (end - 1): moving a start on to the next slot with steps loses nothing and may take in more,
    // as far as the period allows.
    const auto windowAt = [&](int64_t start) {
        return runningSum[position(start + windowSlots)] - runningSum[position(start)];
    };
    const auto peakOf = [&](int64_t first, int64_t end) {
        int64_t peak = windowAt(end - 1);
        for (size_t start = position(first); start < slotIndex.size() && slotIndex[start] < end; ++start) {
            peak = std::max(peak, windowAt(slotIndex[start]));
        }
        return peak;
    };

    // The budget is floored at 1, so a zero or negative budget neither divides by zero nor flips
    // the share's sign.
    const double share = std::max(budget, 1.0);
    const auto rowOf = [&](LocalDate period, const PeriodAccumulator& accumulated) {
        int64_t peak = 0;
        // A period's peak is the largest over its days, so a month checks every day's range of
        // window starts.
        for (const auto& [first, end] : accumulated.daySlots) peak = std::max(peak, peakOf(first, end));
        return PeriodRow{period, accumulated.totals, accumulated.conversations, peak,
                         static_cast<double>(peak) / share};
    };
    PeriodReport report;
    for (const auto& [period, accumulated] : periods) {
        report.rows.push_back(rowOf(period, accumulated));
        // The total's peak is the largest row peak rather than a fresh scan over the whole range.
        if (report.rows.back().peakWindowTokens > total.peakWindowTokens) {
            total.peakWindowTokens = report.rows.back().peakWindowTokens;
        }
    }
    // With no rows, the total's period is a default LocalDate.
    report.total =
        PeriodRow{report.rows.empty() ? LocalDate{} : report.rows.front().period, total.totals, total.conversations,
                  total.peakWindowTokens, static_cast<double>(total.peakWindowTokens) / share};
    return report;
}

std::vector<ConversationRow> conversationReport(const UsageHistory& history, const ReportRange& range) {
    std::vector<ConversationRow> rows;
    for (const ConversationHistory* conversation : history.conversations()) {
        ConversationRow row{conversation->id, conversation->title, conversation->lastModel, {}, {}, {}};
        for (const ConversationDay& day : conversation->days) {
            if (!range.contains(day.date)) continue;
            // While no steps are counted yet, the day's instants are taken as they are rather than
            // compared against the row's default Instants.
            if (row.totals.steps == 0 || day.firstTimestamp < row.firstActivity) row.firstActivity = day.firstTimestamp;
            if (row.totals.steps == 0 || row.lastActivity < day.lastTimestamp) row.lastActivity = day.lastTimestamp;
            row.totals.add(day.totals);
        }
        // Conversations with no steps inside the range get no row.
        if (row.totals.steps > 0) rows.push_back(std::move(row));
    }
    std::sort(rows.begin(), rows.end(), [](const ConversationRow& a, const ConversationRow& b) {
        // Newest last activity first; equal instants fall back to id order, so ties still come out
        // in a fixed order.
        if (a.lastActivity != b.lastActivity) return b.lastActivity < a.lastActivity;
        return a.id < b.id;
    });
    return rows;
}

PeriodReport periodReport(const std::vector<ConversationRecord>& records, ReportKind kind, const ReportRange& range,
                          double budget) {
    // The history lives only for this call; the rows copy what they keep from it.
    UsageHistory history;
    return periodReport(historyOf(records, history), kind, range, budget);
}

std::vector<ConversationRow> conversationReport(const std::vector<ConversationRecord>& records,
                                                const ReportRange& range) {
    UsageHistory history;
    return conversationReport(historyOf(records, history), range);
}

}  // namespace halvorn
