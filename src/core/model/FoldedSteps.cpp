#include "FoldedSteps.h"

#include <algorithm>

namespace halvorn {

void FoldedSteps::add(const StepUsage& step) {
    count = saturatingAdd(count, 1);
    actualTokens = saturatingAdd(actualTokens, step.actualTokens());
    newestTimestamp =
        Instant{std::max(newestTimestamp.secondsSinceReferenceDate, step.timestamp.secondsSinceReferenceDate)};
    lastTimestamp = step.timestamp;
    if (!keepsSlotSums) return;
    const std::optional<int64_t> index = UsageSlot::indexOf(step.timestamp);
    if (!index) return;
    // Steps mostly come in time order: the last slot, or a new one after it.
    if (perSlot.empty() || perSlot.back().index < *index) {
        perSlot.push_back(UsageSlot{.index = *index});
        perSlot.back().add(step);
        return;
    }
    auto slot = std::lower_bound(perSlot.begin(), perSlot.end(), *index,
                                 [](const UsageSlot& s, int64_t wanted) { return s.index < wanted; });
    if (slot == perSlot.end() || slot->index != *index) slot = perSlot.insert(slot, UsageSlot{.index = *index});
    slot->add(step);
}

size_t foldStepsBefore(Instant horizon, StepList& steps, FoldedSteps& folded) {
    size_t run = 0;
    // `<` is false for not-a-number on either side, so such a step (or horizon) folds nothing.
    while (run < steps.size() && steps[run].timestamp < horizon) folded.add(steps[run++]);
    if (run > 0) steps.eraseFront(run);
    return run;
}

}  // namespace halvorn
