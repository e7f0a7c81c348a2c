#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "UsageTotals.h"
#include "model/ConversationRecord.h"
#include "model/Instant.h"
#include "quota/LocalCalendar.h"

namespace halvorn {

// One local day of one conversation's steps.
struct ConversationDay {
    LocalDate date;
    int64_t firstSlot = 0;  // the five-minute slots of the day: [firstSlot, endSlot)
    int64_t endSlot = 0;
    UsageTotals totals;
    Instant firstTimestamp;  // the earliest and latest step of the day
    Instant lastTimestamp;

    bool operator==(const ConversationDay&) const = default;
};

struct ConversationHistory {
    std::string id;
    std::string title;
    std::string lastModel;
    std::vector<ConversationDay> days;  // oldest first; a step no calendar can place is in none

    bool operator==(const ConversationHistory&) const = default;
};

// All that the history reports read, gathered one conversation at a time: each conversation's
// sums per local day, and the actual tokens of every five-minute slot across all of them (for the
// busiest windows). A conversation's own slots can be let go as soon as it is added, so a long
// history costs its days and the slots of the clock that had steps, not a slot set per
// conversation.
class UsageHistory {
public:
    UsageHistory();
    ~UsageHistory();
    UsageHistory(const UsageHistory&) = delete;
    UsageHistory& operator=(const UsageHistory&) = delete;

    // Adds the steps of `record`, folded and kept. `place` orders the conversations in what is read
    // back. May be called from several threads at once; the result does not depend on the order.
    // False when memory ran out: the conversation is left out, and the history is not complete.
    bool add(size_t place, const ConversationRecord& record);
    // Whether every conversation added was counted.
    bool complete() const;

    // In the order of their places.
    std::vector<const ConversationHistory*> conversations() const;

    // The slots that had steps, in order, with their actual tokens summed across conversations.
    std::vector<std::pair<int64_t, int64_t>> actualTokensBySlot() const;

private:
    struct SlotBlock;
    mutable std::mutex mutex_;
    bool complete_ = true;
    std::vector<std::pair<size_t, ConversationHistory>> conversations_;
    std::unordered_map<int64_t, std::unique_ptr<SlotBlock>> blocks_;  // by slot / blockSlots, floored
};

}  // namespace halvorn
