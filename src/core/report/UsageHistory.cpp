#include "UsageHistory.h"

#include <algorithm>
#include <bit>
#include <new>

#include "model/FoldedSteps.h"

namespace halvorn {

namespace {

// Slots are summed in blocks of four hours: a busy history fills them, and a stray step years
// away costs one small block, not a day's worth.
constexpr int64_t blockSlots = 48;

int64_t blockOf(int64_t slot) { return slot >= 0 ? slot / blockSlots : -((-slot + blockSlots - 1) / blockSlots); }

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

// Every step of `record` by five-minute slot, in slot order, the folded ones and the kept ones
// alike; the folded sums are read in place when nothing is kept.
template <typename Visit>
void forEachSlot(const ConversationRecord& record, const Visit& visit) {
    if (record.steps.empty()) {
        for (const UsageSlot& slot : record.foldedSteps.perSlot) visit(slot);
        return;
    }
    FoldedSteps all;
    all.perSlot = record.foldedSteps.perSlot;
    for (const StepUsage& step : record.steps) all.add(step);
    for (const UsageSlot& slot : all.perSlot) visit(slot);
}

}  // namespace

struct UsageHistory::SlotBlock {
    // Tokens of each sign summed apart: a saturating sum of numbers of one sign is the same in
    // any order, so a slot's sum does not depend on which thread added its conversations first.
    int64_t positive[blockSlots] = {};
    int64_t negative[blockSlots] = {};
    uint64_t occupied = 0;  // a bit for every slot that had steps
};

UsageHistory::UsageHistory() = default;
UsageHistory::~UsageHistory() = default;

bool UsageHistory::add(size_t place, const ConversationRecord& record) {
    try {
        ConversationHistory conversation{record.id.str(), record.title.str(), record.currentModel.str(), {}};
        std::vector<std::pair<int64_t, int64_t>> actualBySlot;
        SlotDays days;
        forEachSlot(record, [&](const UsageSlot& slot) {
            actualBySlot.emplace_back(slot.index, slot.actualTokens());
            const std::optional<LocalDate> date = days.dateOf(slot.index);
            if (!date) return;
            // Slots come in order and a day is a run of them, so a new day starts a new entry.
            if (conversation.days.empty() || conversation.days.back().date != *date) {
                conversation.days.push_back(
                    ConversationDay{*date, days.first(), days.end(), {}, slot.firstTimestamp, slot.lastTimestamp});
            }
            ConversationDay& day = conversation.days.back();
            if (slot.firstTimestamp < day.firstTimestamp) day.firstTimestamp = slot.firstTimestamp;
            if (day.lastTimestamp < slot.lastTimestamp) day.lastTimestamp = slot.lastTimestamp;
            day.totals.add(slot);
        });

        const std::lock_guard lock(mutex_);
        SlotBlock* block = nullptr;
        int64_t blockIndex = 0;
        for (const auto& [index, actual] : actualBySlot) {
            if (!block || blockOf(index) != blockIndex) {
                blockIndex = blockOf(index);
                std::unique_ptr<SlotBlock>& found = blocks_[blockIndex];
                if (!found) found = std::make_unique<SlotBlock>();
                block = found.get();
            }
            const int64_t at = index - blockIndex * blockSlots;
            int64_t& sum = actual < 0 ? block->negative[at] : block->positive[at];
            sum = saturatingAdd(sum, actual);
            block->occupied |= uint64_t{1} << at;
        }
        conversations_.emplace_back(place, std::move(conversation));
        return true;
    } catch (const std::bad_alloc&) {
        const std::lock_guard lock(mutex_);
        complete_ = false;
        return false;
    }
}

bool UsageHistory::complete() const {
    const std::lock_guard lock(mutex_);
    return complete_;
}

std::vector<const ConversationHistory*> UsageHistory::conversations() const {
    const std::lock_guard lock(mutex_);
    std::vector<const std::pair<size_t, ConversationHistory>*> placed;
    placed.reserve(conversations_.size());
    for (const auto& entry : conversations_) placed.push_back(&entry);
    std::stable_sort(placed.begin(), placed.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    std::vector<const ConversationHistory*> result;
    result.reserve(placed.size());
    for (const auto* entry : placed) result.push_back(&entry->second);
    return result;
}

std::vector<std::pair<int64_t, int64_t>> UsageHistory::actualTokensBySlot() const {
    const std::lock_guard lock(mutex_);
    std::vector<int64_t> order;
    order.reserve(blocks_.size());
    for (const auto& [index, block] : blocks_) order.push_back(index);
    std::sort(order.begin(), order.end());
    std::vector<std::pair<int64_t, int64_t>> slots;
    for (const int64_t index : order) {
        const SlotBlock& block = *blocks_.at(index);
        for (uint64_t left = block.occupied; left != 0; left &= left - 1) {
            const int at = std::countr_zero(left);
            slots.emplace_back(index * blockSlots + at, saturatingAdd(block.positive[at], block.negative[at]));
        }
    }
    return slots;
}

}  // namespace halvorn
