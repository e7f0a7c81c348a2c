/*
 * Orders the tallies by recencyOf, latest first, with ties kept in record order, and keeps at most
 * recentConversationLimit of them. Only for those kept does it read the record's id, title and
 * model and work out each one's share of the window's tokens.
 */
#include "RecentConversations.h"

#include <algorithm>

namespace halvorn {

std::vector<ConversationSummary> recentConversations(std::vector<ConversationTally> tallies,
                                                     const std::vector<ConversationRecord>& records,
                                                     int64_t windowActualTokens) {
    // Only the first few are listed: a partial sort, ties kept in record order, so the cost stays
    // linear in the number of conversations.
    const size_t listed = std::min(tallies.size(), recentConversationLimit);
    std::partial_sort(tallies.begin(), tallies.begin() + static_cast<std::ptrdiff_t>(listed), tallies.end(),
                      [](const ConversationTally& a, const ConversationTally& b) {
                          const double ra = recencyOf(a.lastActiveAt);
                          const double rb = recencyOf(b.lastActiveAt);
                          // Equal recency falls back to the record index, so the order is total
                          // and the earlier record comes first. A NaN instant maps to minus
                          // infinity through recencyOf and sorts last.
                          return ra != rb ? ra > rb : a.recordIndex < b.recordIndex;
                      });

    std::vector<ConversationSummary> summaries;
    summaries.reserve(listed);
    for (size_t i = 0; i < listed; ++i) {
        const ConversationTally& tally = tallies[i];
        // recordIndex must be a valid index into records; it is used unchecked.
        const ConversationRecord& record = records[tally.recordIndex];
        double share = 0;
        // A window under one token leaves every share at 0 and keeps the division off zero. For
        // example, 300 of 1,200 window tokens gives 0.25; a tally above the window is held to 1.
        if (windowActualTokens >= 1) {
            share = std::clamp(static_cast<double>(tally.actualTokens5h) / static_cast<double>(windowActualTokens), 0.0,
                               1.0);
        }
        summaries.push_back(ConversationSummary{record.id, record.title, record.currentModel, tally.lastActiveAt,
                                                tally.stepCount5h, tally.actualTokens5h, tally.totalActualTokens,
                                                share});
    }
    return summaries;
}

}  // namespace halvorn
