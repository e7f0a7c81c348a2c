#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "UsageHistory.h"
#include "UsageTotals.h"
#include "model/ConversationRecord.h"
#include "model/Instant.h"
#include "quota/LocalCalendar.h"

// The history reports of the command line: usage per local day, per local month and per
// conversation, over every step the transcripts hold (folded or not). A step whose instant no
// calendar can place is in none of them.
namespace halvorn {

enum class ReportKind { daily, monthly, conversations };

// The local days a report covers, both ends included; an open end covers all history that way.
struct ReportRange {
    std::optional<LocalDate> since;
    std::optional<LocalDate> until;

    bool contains(const LocalDate& date) const { return (!since || *since <= date) && (!until || date <= *until); }
    bool operator==(const ReportRange&) const = default;
};

// One local day or month with steps, or the total of a report.
struct PeriodRow {
    LocalDate period;  // the day; for a month its first day; for the total the first row's
    UsageTotals totals;
    int64_t conversations = 0;  // conversations with steps in the period
    // The most actual tokens any five-hour window held that starts in the period at a whole five
    // minutes (the window runs on past the period's end), across every conversation.
    int64_t peakWindowTokens = 0;
    double peakWindowShare = 0;  // of the five-hour budget

    bool operator==(const PeriodRow&) const = default;
};

struct PeriodReport {
    std::vector<PeriodRow> rows;  // oldest first
    PeriodRow total;

    bool operator==(const PeriodReport&) const = default;
};

struct ConversationRow {
    std::string id;
    std::string title;
    std::string lastModel;
    Instant firstActivity;
    Instant lastActivity;
    UsageTotals totals;

    bool operator==(const ConversationRow&) const = default;
};

// Daily or monthly rows of the steps within `range`, in the local time zone; `budget` is the
// five-hour budget the shares are of.
PeriodReport periodReport(const UsageHistory& history, ReportKind kind, const ReportRange& range, double budget);

// One row per conversation with steps within `range`, the latest activity first.
std::vector<ConversationRow> conversationReport(const UsageHistory& history, const ReportRange& range);

// The same over records held whole, in their order.
PeriodReport periodReport(const std::vector<ConversationRecord>& records, ReportKind kind, const ReportRange& range,
                          double budget);
std::vector<ConversationRow> conversationReport(const std::vector<ConversationRecord>& records,
                                                const ReportRange& range);

}  // namespace halvorn
