/*
 * Checks the recent-conversation digests of a snapshot. There are at most four, newest last-active
 * first, with ties kept in record order and stepless conversations left out. Last-active is the
 * later of the modification time and any step. Each conversation's share is measured against every
 * window token, listed or not.
 */
#include <gtest/gtest.h>

#include "QuotaTestSupport.h"
#include "ScopedTimeZone.h"
#include "quota/QuotaCalculator.h"

namespace halvorn {
namespace {

using testing::at;
using testing::conversation;
using testing::step;

class RecentConversationsTest : public ::testing::Test {
protected:
    std::vector<ConversationSummary> recent(const std::vector<ConversationRecord>& records) const {
        return QuotaCalculator::computeSnapshot(records, QuotaSettings{}, now).recentConversations;
    }

    static std::vector<std::string> ids(const std::vector<ConversationSummary>& summaries) {
        std::vector<std::string> result;
        for (const ConversationSummary& summary : summaries) result.push_back(summary.id);
        return result;
    }

    testing::ScopedTimeZone zone{"UTC"};
    const Instant now = at("2025-03-12T12:00:00Z");
};

TEST_F(RecentConversationsTest, LatestFourInRecencyOrderTiesInRecordOrder) {
    const auto records = std::vector{
        conversation("a", {step(now - 500, 1)}), conversation("b", {step(now - 100, 1)}),
        conversation("c", {step(now - 300, 1)}), conversation("none", {}, now),
        conversation("d", {step(now - 200, 1)}), conversation("e", {step(now - 300, 1)}),
        conversation("f", {step(now - 400, 1)}),
    };
    // The order is b, d, c, e by recency. c and e tie at -300 and keep their record order, while
    // a, f and the stepless one drop out.
    EXPECT_EQ(ids(recent(records)), (std::vector<std::string>{"b", "d", "c", "e"}));
    // A stepless conversation is not listed, even when it was modified at now.
    EXPECT_TRUE(recent({conversation("none", {}, now)}).empty());
}

TEST_F(RecentConversationsTest, LastActiveIsTheLatestOfModificationAndSteps) {
    const auto summaries = recent({
        conversation("modifiedLater", {step(now - 7200, 1), step(now - 3600, 1)}, now - 60),
        conversation("stepLater", {step(now - 30, 1), step(now - 90, 1)}, now - 3600),
    });
    ASSERT_EQ(summaries.size(), 2u);
    // Step order inside a list does not matter: -30 is the latest although it is listed first.
    EXPECT_EQ(summaries[0].id, "stepLater");
    EXPECT_EQ(summaries[0].lastActiveAt, now - 30);
    EXPECT_EQ(summaries[1].lastActiveAt, now - 60);
}

TEST_F(RecentConversationsTest, DigestFields) {
    const auto summaries = recent(
        {conversation("a", {step(now - 86400, 5000, 5000), step(now - 60, 100, 200, 9999), step(now - 30, 50, 50)})});
    ASSERT_EQ(summaries.size(), 1u);
    // Two of the three steps are in the window, giving 400 tokens with the 9,999 cache reads left
    // out, against 10,400 over all steps; the title and model strings follow the conversation's
    // id.
    EXPECT_EQ(summaries[0], (ConversationSummary{"a", "title a", "Model a", now - 30, 2, 400, 10400, 1.0}));
}

TEST_F(RecentConversationsTest, SharesOfTheWindow) {
    struct Case {
        const char* name;
        std::vector<ConversationRecord> records;
        std::vector<double> shares;
    };
    // With no window tokens every share is 0 rather than a division by zero.
    const std::vector<Case> cases{
        {"no window tokens",
         {conversation("a", {step(now - 20000, 100)}), conversation("b", {step(now - 30, 0)})},
         {0, 0}},
        {"one holds all",
         {conversation("a", {step(now - 30, 100)}), conversation("b", {step(now - 20000, 900)})},
         {1, 0}},
        // The unlisted oldest conversation used half the window, so the listed shares sum to 0.5.
        {"unlisted share",
         {conversation("old", {step(now - 900, 500)}), conversation("a", {step(now - 40, 200)}),
          conversation("b", {step(now - 30, 100)}), conversation("c", {step(now - 20, 100)}),
          conversation("d", {step(now - 10, 100)})},
         {0.1, 0.1, 0.1, 0.2}},
    };
    // Listed newest first: d, c and b at 100 each and a at 200, out of 1,000 window tokens.
    for (const Case& c : cases) {
        std::vector<double> shares;
        for (const ConversationSummary& summary : recent(c.records)) shares.push_back(summary.shareOf5h);
        EXPECT_EQ(shares, c.shares) << c.name;
    }
}

}  // namespace
}  // namespace halvorn
