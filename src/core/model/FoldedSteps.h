#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "Instant.h"
#include "StepList.h"
#include "StepUsage.h"
#include "UsageSlot.h"

namespace halvorn {

// The leading steps of a conversation (in line order) that are too old for any period a snapshot
// reports, kept only as what a snapshot still needs of them (how many there were, their actual
// tokens, their latest instant and the instant of the last one) and as their sums per five-minute
// slot, which the history reports read (where `keepsSlotSums`). Months of history then cost a few bytes per slot that
// had steps instead of a record per step.
//
// Contract: every folded step is older than the week start of any instant the record is computed
// for, so it counts in no period. Folding a leading run keeps the sums in line order, so a folded
// record gives exactly the snapshot of the unfolded one.
struct FoldedSteps {
    int64_t count = 0;
    int64_t actualTokens = 0;  // saturating, summed in line order from 0
    // The running std::max of the timestamps from -infinity, as the quota pass takes it: a
    // not-a-number timestamp never wins.
    Instant newestTimestamp{-std::numeric_limits<double>::infinity()};
    Instant lastTimestamp;  // of the last folded step in line order; meaningful when count > 0
    // In slot order, only slots that had steps; a step whose instant no calendar holds counts in
    // the sums above only.
    std::vector<UsageSlot> perSlot;  // not "slots": a word Qt takes for itself
    // Only the history reports read the slots; a dense history has about one per step folded, so
    // the running program and the one-shot snapshot keep the sums above alone.
    bool keepsSlotSums = true;

    bool empty() const { return count == 0; }
    void add(const StepUsage& step);

    // What was folded; not how later steps will be.
    bool operator==(const FoldedSteps& other) const {
        return count == other.count && actualTokens == other.actualTokens && newestTimestamp == other.newestTimestamp &&
               lastTimestamp == other.lastTimestamp && perSlot == other.perSlot;
    }
};

// Folds the leading steps stamped strictly before `horizon`, up to the first that is not (a
// not-a-number timestamp stops the run too), and removes them from `steps`. Returns how many were
// folded. A horizon of -infinity folds nothing.
size_t foldStepsBefore(Instant horizon, StepList& steps, FoldedSteps& folded);

}  // namespace halvorn
