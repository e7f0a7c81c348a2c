#include "FoldedSteps.h"

#include <algorithm>

namespace halvorn {

void FoldedSteps::add(const StepUsage& step) {
    count = saturatingAdd(count, 1);
    actualTokens = saturatingAdd(actualTokens, step.actualTokens());
    newestTimestamp =
        Instant{std::max(newestTimestamp.secondsSinceReferenceDate, step.timestamp.secondsSinceReferenceDate)};
    lastTimestamp = step.timestamp;
}

size_t foldStepsBefore(Instant horizon, StepList& steps, FoldedSteps& folded) {
    size_t run = 0;
    // `<` is false for not-a-number on either side, so such a step (or horizon) folds nothing.
    while (run < steps.size() && steps[run].timestamp < horizon) folded.add(steps[run++]);
    if (run > 0) steps.eraseFront(run);
    return run;
}

}  // namespace halvorn
