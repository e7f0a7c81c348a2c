/*
 * Tests the shared value types. StepList copies share one storage yet behave as separate values.
 * Appends made while copies are held mostly go in place, but a copy never sees steps past its own
 * size, and a copy whose next slot is already taken moves to storage of its own. This holds across
 * threads too. A StepList keeps a running Summary of its steps through every change. ModelName and
 * SharedString share text between equal values yet compare by text. ModelName pools short names in
 * a bounded table and counts the rest.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "model/ConversationRecord.h"
#include "model/ModelName.h"
#include "model/StepList.h"
#include "text/SharedString.h"

namespace halvorn {
namespace {

StepUsage stepAt(int64_t index, const char* model = "Auto") {
    // A step's time is 100 plus its index, with input 10, cache 5 and output 1, so each step
    // counts 11 actual tokens.
    return StepUsage{index, Instant{100.0 + static_cast<double>(index)}, 10, 5, 1, model};
}

TEST(StepListTest, CopiesSeeOnlyTheirOwnStepsWhoeverAppends) {
    StepList original{stepAt(1), stepAt(2)};
    const StepList snapshot = original;
    EXPECT_TRUE(snapshot.sharesStorageWith(original));
    EXPECT_EQ(snapshot, original);

    // The snapshot keeps its size of 2 and its last step while the original grows.
    original.push_back(stepAt(3));
    ASSERT_EQ(snapshot.size(), 2U);
    EXPECT_EQ(snapshot.back().stepIndex, 2);
    EXPECT_EQ(original.size(), 3U);
    EXPECT_NE(snapshot, original);

    // A copy appending where the original has already appended takes storage of its own.
    StepList branch = snapshot;
    // The original's third step already fills the slot after the snapshot's end, so the branch
    // must move elsewhere and leave that step untouched.
    branch.push_back(stepAt(9));
    EXPECT_FALSE(branch.sharesStorageWith(original));
    EXPECT_EQ(original[2].stepIndex, 3);
    EXPECT_EQ(branch[2].stepIndex, 9);
    EXPECT_EQ(snapshot.size(), 2U);

    StepList cleared = snapshot;
    // Clearing one copy leaves the steps of the other holders in place.
    cleared.clear();
    EXPECT_TRUE(cleared.empty());
    EXPECT_EQ(snapshot.size(), 2U);
    EXPECT_EQ(original.size(), 3U);
}

TEST(StepListTest, AppendsWhileCopiesAreHeldAreMadeInPlace) {
    StepList owner;
    std::vector<StepList> held;
    std::vector<const StepUsage*> storages;
    for (int64_t i = 0; i < 2000; ++i) {
        // A copy is held before each append, so every append happens while the storage is shared.
        held.push_back(owner);
        owner.push_back(stepAt(i));
        // Records each distinct storage address; a new one appears only when the list must grow.
        if (storages.empty() || storages.back() != owner.data()) storages.push_back(owner.data());
    }
    EXPECT_LT(storages.size(), 70U) << "new storage only when the room is used up, an eighth more each time";
    // Every 97th held copy must still see exactly the k steps that existed when it was taken.
    for (size_t k = 0; k < held.size(); k += 97) {
        ASSERT_EQ(held[k].size(), k);
        for (size_t i = 0; i < k; ++i) ASSERT_EQ(held[k][i].stepIndex, static_cast<int64_t>(i));
    }
}

TEST(StepListTest, CopiesAppendingAtOnceOnTwoThreadsEachKeepTheirOwn) {
    for (int round = 0; round < 200; ++round) {
        StepList base;
        // Both copies start with four steps and spare room, so they may try to append into the
        // same free slots at the same time.
        for (int64_t i = 0; i < 4; ++i) base.push_back(stepAt(i));  // with room to spare
        StepList a = base;
        StepList b = base;
        std::thread other([&b] {
            for (int64_t i = 0; i < 20; ++i) b.push_back(stepAt(200 + i));
        });
        for (int64_t i = 0; i < 20; ++i) a.push_back(stepAt(100 + i));
        other.join();
        ASSERT_EQ(a.size(), 24U);
        ASSERT_EQ(b.size(), 24U);
        ASSERT_EQ(base.size(), 4U);
        for (size_t i = 4; i < 24; ++i) {
            // a's appends 100 through 119 sit at positions 4 through 23, so a[i] is 96 + i;
            // likewise b[i] is 196 + i.
            ASSERT_EQ(a[i].stepIndex, static_cast<int64_t>(96 + i));
            ASSERT_EQ(b[i].stepIndex, static_cast<int64_t>(196 + i));
        }
        EXPECT_EQ(base.back().stepIndex, 3);
    }
}

TEST(StepListTest, ErasingTheFrontLeavesSharingCopiesAlone) {
    for (const size_t count : {size_t{0}, size_t{1}, size_t{3}, size_t{4}, size_t{9}}) {
        for (const bool shared : {false, true}) {
            StepList list{stepAt(1), stepAt(2), stepAt(3), stepAt(4)};
            const StepList other = shared ? list : StepList{};
            // A count of 9 is more than the four steps and empties the list, while a sharing copy
            // keeps all four.
            list.eraseFront(count);
            std::vector<int64_t> kept;
            for (const StepUsage& step : list) kept.push_back(step.stepIndex);
            std::vector<int64_t> expected;
            for (int64_t i = static_cast<int64_t>(count) + 1; i <= 4; ++i) expected.push_back(i);
            EXPECT_EQ(kept, expected) << count << (shared ? " shared" : "");
            EXPECT_EQ(other.size(), shared ? 4U : 0U) << count;
        }
    }
}

// The summary a list keeps must always be what its elements give, through every kind of change,
// shared or not.
TEST(StepListTest, TheSummaryFollowsEveryChange) {
    const auto fromElements = [](const StepList& list) {
        StepList::Summary summary;
        for (const StepUsage& step : list) summary.add(step);
        return summary;
    };
    // Times 105, 102 and 109 give an earliest of 102 and a latest of 109 whatever the order, and
    // three steps of 11 tokens give 33.
    StepList list{stepAt(5), stepAt(2), stepAt(9)};
    EXPECT_EQ(list.summary().earliest, 102);
    EXPECT_EQ(list.summary().latest, 109);
    EXPECT_EQ(list.summary().actualTokens, 33);
    const StepList shared = list;
    list.push_back(stepAt(1));
    EXPECT_EQ(list.summary(), fromElements(list));
    EXPECT_EQ(shared.summary(), fromElements(shared));
    // After step 1 is appended the list is 5, 2, 9, 1; erasing two leaves 9 and 1, so the earliest
    // time becomes 101.
    list.eraseFront(2);
    EXPECT_EQ(list.summary(), fromElements(list));
    EXPECT_EQ(list.summary().earliest, 101);
    StepList moved = std::move(list);
    EXPECT_EQ(moved.summary(), fromElements(moved));
    EXPECT_EQ(list.summary(), StepList::Summary{});  // NOLINT(bugprone-use-after-move): a moved-from list is empty
    // Erasing more steps than remain empties the list and resets the summary.
    moved.eraseFront(9);
    EXPECT_EQ(moved.summary(), StepList::Summary{});
    // A negative input count makes the token total inexact; clearing the list makes it exact
    // again.
    StepList negative{StepUsage{1, Instant{1}, -5, 0, 0, "Auto"}};
    EXPECT_FALSE(negative.summary().actualTokensExact);
    negative.clear();
    EXPECT_TRUE(negative.summary().actualTokensExact);
}

TEST(StepListTest, ComparesElementsWhateverTheStorage) {
    // Equality compares steps in order, model names included, whatever storage holds them.
    const struct {
        const char* name;
        StepList a, b;
        bool equal;
    } cases[] = {
        {"both empty", {}, StepList(std::vector<StepUsage>{}), true},
        {"same steps, separate storage", {stepAt(1), stepAt(2)}, {stepAt(1), stepAt(2)}, true},
        {"other order", {stepAt(1), stepAt(2)}, {stepAt(2), stepAt(1)}, false},
        {"prefix", {stepAt(1)}, {stepAt(1), stepAt(2)}, false},
        {"other model", {stepAt(1, "A")}, {stepAt(1, "B")}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.a == c.b, c.equal) << c.name;
}

TEST(StepListTest, ACopyOnAnotherThreadNeverSeesTheOwnersAppends) {
    StepList owner;
    for (int64_t i = 0; i < 100; ++i) owner.push_back(stepAt(i));
    for (int round = 0; round < 50; ++round) {
        // Each round hands a copy to a reader thread while the owner appends ten more steps. The
        // reader's indices must sum to size·(size−1)/2; for example, 100 steps give 4950.
        const StepList handedOut = owner;
        const size_t size = handedOut.size();
        std::thread reader([handedOut, size] {
            int64_t sum = 0;
            for (const StepUsage& step : handedOut) sum += step.stepIndex;
            EXPECT_EQ(handedOut.size(), size);
            EXPECT_EQ(sum, static_cast<int64_t>(size * (size - 1) / 2));
        });
        for (int i = 0; i < 10; ++i) owner.push_back(stepAt(static_cast<int64_t>(owner.size())));
        reader.join();
    }
    // 100 steps at the start plus ten in each of 50 rounds.
    EXPECT_EQ(owner.size(), 600U);
}

TEST(StepListTest, RecordsCopiedFromEachOtherStayIndependentValues) {
    ConversationRecord a{"c1", "title", "Auto", Instant{5}, {stepAt(1)}};
    ConversationRecord b = a;
    EXPECT_EQ(a, b);
    // Changes to the copy's steps and title must not reach the original.
    b.steps.push_back(stepAt(2));
    b.title = "other";
    EXPECT_NE(a, b);
    EXPECT_EQ(a.steps.size(), 1U);
    EXPECT_EQ(a.title, "title");
}

TEST(ModelNameTest, EqualTextsAreOneSharedName) {
    const ModelName a("Gemini 3 Pro");
    // The text is built at run time from pieces, so any sharing comes from the table and not from
    // one literal.
    const ModelName b(std::string("Gemini ") + "3 Pro");
    EXPECT_TRUE(a.sharesTextWith(b));
    EXPECT_TRUE(a.isInterned());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, ModelName("Gemini 3 Flash"));
    // A default name is empty, while a default StepUsage names Auto.
    EXPECT_EQ(ModelName(), "");
    EXPECT_EQ(StepUsage{}.modelName, "Auto");
}

TEST(ModelNameTest, LongNamesAreCountedAndOutliveTheirFirstHolder) {
    // One character past maxInternedLength is too long to pool.
    const std::string text(ModelName::maxInternedLength + 1, 'x');
    std::vector<ModelName> copies;
    {
        const ModelName first(text);
        EXPECT_FALSE(first.isInterned());
        // The copies must keep the text alive after the first holder is gone.
        copies.assign(3, first);
    }
    const ModelName second(text);
    // A second long name gets its own text but still equals the first by value.
    EXPECT_FALSE(second.sharesTextWith(copies[0]));
    EXPECT_EQ(second, copies[0]);  // compared by text
    EXPECT_EQ(copies[2].str(), text);
    ModelName moved = std::move(copies[1]);
    EXPECT_EQ(moved, second);
}

TEST(ModelNameTest, TheSharedTableStopsGrowingAtItsBound) {
    // More distinct names than the table takes: the last ones are counted, yet still equal by text.
    std::vector<ModelName> names;
    // Making one more name than maxInternedNames fills the table, whatever earlier tests had
    // already put in it.
    for (size_t i = 0; i <= ModelName::maxInternedNames; ++i) names.emplace_back("bound test " + std::to_string(i));
    const ModelName past("bound test, past the end");
    EXPECT_FALSE(past.isInterned());
    EXPECT_EQ(past, ModelName("bound test, past the end"));
    // Names pooled before the table filled up are still shared.
    EXPECT_TRUE(ModelName("Auto").isInterned());  // names already there are still shared
    EXPECT_EQ(names.back().str(), "bound test " + std::to_string(ModelName::maxInternedNames));
}

TEST(SharedStringTest, CopiesShareTheTextAndCompareByIt) {
    const SharedString a(std::string("abcdef-0123456789-abcdef-0123456789"));
    const SharedString b = a;
    // Copies share the text. Equality and ordering look at the characters, and an empty text
    // equals a default one.
    EXPECT_TRUE(b.sharesTextWith(a));
    EXPECT_EQ(b, "abcdef-0123456789-abcdef-0123456789");
    EXPECT_EQ(SharedString("abcdef-0123456789-abcdef-0123456789"), a);
    EXPECT_LT(SharedString("a"), SharedString("b"));
    EXPECT_TRUE(SharedString().empty());
    EXPECT_EQ(SharedString(""), SharedString());
}

}  // namespace
}  // namespace halvorn
