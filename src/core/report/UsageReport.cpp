#include "UsageReport.h"

#include <algorithm>
#include <map>

namespace halvorn {

namespace {

// A window is 60 slots: five hours of five minutes.
constexpr int64_t windowSlots = 60;

// The local day of slots, looked up once per day rather than once per slot: a run of slots of
// the same day asks the C library nothing.
class SlotDays {
public:
    std::optional<LocalDate> dateOf(int64_t slot) {
        if (first_ <= slot && slot < end_) return date_;
        const Instant start = Instant::fromUnixSeconds(static_cast<double>(slot) * UsageSlot::seconds);
        const std::optional<Instant> dayStart = LocalCalendar::startOfDay(start);
        if (!dayStart) return std::nullopt;
        const std::optional<Instant> nextDay = LocalCalendar::addingDays(1, *dayStart);
        const std::optional<LocalDate> date = LocalCalendar::date(start);
        if (!nextDay || !date) return std::nullopt;
        const int64_t first = UsageSlot::indexOf(*dayStart).value_or(slot);
        const int64_t end = UsageSlot::indexOf(*nextDay).value_or(slot);
        if (!(first <= slot && slot < end)) return std::nullopt;
        date_ = *date;
        first_ = first;
        end_ = end;
        return date_;
    }
    // The slots of the day last asked for.
    int64_t first() const { return first_; }
    int64_t end() const { return end_; }

private:
    LocalDate date_;
    int64_t first_ = 0;
    int64_t end_ = 0;
};

struct PeriodAccumulator {
    UsageTotals totals;
    int64_t conversations = 0;
    size_t lastRecord = SIZE_MAX;  // the record last counted in `conversations`
    int64_t peakWindowTokens = 0;
    // The slots of the period's days: the windows that start in them.
    std::vector<std::pair<int64_t, int64_t>> daySlots;
};

void count(PeriodAccumulator& period, const UsageSlot& slot, size_t record) {
    period.totals.add(slot);
    if (period.lastRecord != record) {
        period.lastRecord = record;
        ++period.conversations;
    }
}

}  // namespace

void UsageTotals::add(const UsageSlot& slot) {
    steps = saturatingAdd(steps, slot.steps);
    inputTokens = saturatingAdd(inputTokens, slot.inputTokens);
    outputTokens = saturatingAdd(outputTokens, slot.outputTokens);
    cacheReadTokens = saturatingAdd(cacheReadTokens, slot.cacheReadTokens);
}

void UsageTotals::add(const UsageTotals& other) {
    steps = saturatingAdd(steps, other.steps);
    inputTokens = saturatingAdd(inputTokens, other.inputTokens);
    outputTokens = saturatingAdd(outputTokens, other.outputTokens);
    cacheReadTokens = saturatingAdd(cacheReadTokens, other.cacheReadTokens);
}

std::vector<UsageSlot> usageSlotsOf(const ConversationRecord& record) {
    if (record.steps.empty()) return record.foldedSteps.perSlot;
    FoldedSteps all;
    all.perSlot = record.foldedSteps.perSlot;
    for (const StepUsage& step : record.steps) all.add(step);
    return std::move(all.perSlot);
}

PeriodReport periodReport(const std::vector<ConversationRecord>& records, ReportKind kind, const ReportRange& range,
                          double budget) {
    const auto periodOf = [kind](LocalDate date) {
        if (kind == ReportKind::monthly) date.day = 1;
        return date;
    };
    std::map<LocalDate, PeriodAccumulator> periods;
    PeriodAccumulator total;
    // The actual tokens of every slot with steps, across conversations, for the windows.
    std::vector<std::pair<int64_t, int64_t>> actualBySlot;
    SlotDays days;
    for (size_t record = 0; record < records.size(); ++record) {
        for (const UsageSlot& slot : usageSlotsOf(records[record])) {
            actualBySlot.emplace_back(slot.index, slot.actualTokens());
            const std::optional<LocalDate> date = days.dateOf(slot.index);
            if (!date || !range.contains(*date)) continue;
            PeriodAccumulator& period = periods[periodOf(*date)];
            count(period, slot, record);
            count(total, slot, record);
            const std::pair<int64_t, int64_t> day{days.first(), days.end()};
            if (std::find(period.daySlots.begin(), period.daySlots.end(), day) == period.daySlots.end()) {
                period.daySlots.push_back(day);
            }
        }
    }

    // Sum the slots of all conversations, then a running sum lets any window be read in two looks.
    std::sort(actualBySlot.begin(), actualBySlot.end());
    std::vector<int64_t> slotIndex;
    std::vector<int64_t> runningSum{0};
    for (const auto& [index, actual] : actualBySlot) {
        if (!slotIndex.empty() && slotIndex.back() == index) {
            runningSum.back() = saturatingAdd(runningSum.back(), actual);
        } else {
            slotIndex.push_back(index);
            runningSum.push_back(saturatingAdd(runningSum.back(), actual));
        }
    }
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

    const double share = std::max(budget, 1.0);
    const auto rowOf = [&](LocalDate period, const PeriodAccumulator& accumulated) {
        int64_t peak = 0;
        for (const auto& [first, end] : accumulated.daySlots) peak = std::max(peak, peakOf(first, end));
        return PeriodRow{period, accumulated.totals, accumulated.conversations, peak,
                         static_cast<double>(peak) / share};
    };
    PeriodReport report;
    for (const auto& [period, accumulated] : periods) {
        report.rows.push_back(rowOf(period, accumulated));
        if (report.rows.back().peakWindowTokens > total.peakWindowTokens) {
            total.peakWindowTokens = report.rows.back().peakWindowTokens;
        }
    }
    report.total =
        PeriodRow{report.rows.empty() ? LocalDate{} : report.rows.front().period, total.totals, total.conversations,
                  total.peakWindowTokens, static_cast<double>(total.peakWindowTokens) / share};
    return report;
}

std::vector<ConversationRow> conversationReport(const std::vector<ConversationRecord>& records,
                                                const ReportRange& range) {
    std::vector<ConversationRow> rows;
    SlotDays days;
    for (const ConversationRecord& record : records) {
        ConversationRow row{record.id.str(), record.title.str(), record.currentModel.str(), {}, {}, {}};
        for (const UsageSlot& slot : usageSlotsOf(record)) {
            const std::optional<LocalDate> date = days.dateOf(slot.index);
            if (!date || !range.contains(*date)) continue;
            if (row.totals.steps == 0 || slot.firstTimestamp < row.firstActivity)
                row.firstActivity = slot.firstTimestamp;
            if (row.totals.steps == 0 || row.lastActivity < slot.lastTimestamp) row.lastActivity = slot.lastTimestamp;
            row.totals.add(slot);
        }
        if (row.totals.steps > 0) rows.push_back(std::move(row));
    }
    std::sort(rows.begin(), rows.end(), [](const ConversationRow& a, const ConversationRow& b) {
        if (a.lastActivity != b.lastActivity) return b.lastActivity < a.lastActivity;
        return a.id < b.id;
    });
    return rows;
}

}  // namespace halvorn
