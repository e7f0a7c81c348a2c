/*
 * Checks StepIndexSet against std::set over random indices of many kinds. It also checks that an
 * index far past the bitmap is held aside and later adopted without memory growing per index, and
 * that equality ignores how members were stored.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "transcript/StepIndexSet.h"

namespace halvorn {
namespace {

TEST(StepIndexSetTest, BehavesLikeASetOverEveryKindOfIndex) {
    std::mt19937_64 random(7);
    StepIndexSet set;
    std::set<int64_t> reference;
    // Mixes dense small indices, negatives, indices far past the bitmap, any 64-bit value and both
    // extremes.
    const auto pick = [&]() -> int64_t {
        switch (random() % 6) {
            case 0: return static_cast<int64_t>(random() % 3000);             // dense real indices
            case 1: return -1000001 - static_cast<int64_t>(random() % 3000);  // synthetic ones
            case 2: return -static_cast<int64_t>(random() % 1000000) - 1;     // other negatives
            case 3: return static_cast<int64_t>(random() % 100000000);        // far beyond the bitmap
            case 4: return static_cast<int64_t>(random());                    // anything at all
            default: return random() % 2 ? INT64_MIN : INT64_MAX;
        }
    };
    for (int i = 0; i < 20000; ++i) {
        const int64_t index = pick();
        // insert must report true only for a new member, like std::set's second.
        ASSERT_EQ(set.insert(index), reference.insert(index).second) << index;
        const int64_t probe = pick();
        ASSERT_EQ(set.contains(probe), reference.count(probe) != 0) << probe;
    }
    EXPECT_EQ(set.size(), reference.size());
    for (const int64_t index : reference) ASSERT_TRUE(set.contains(index));
}

TEST(StepIndexSetTest, FarIndexIsKeptAsideThenAdoptedWhenTheBitmapReachesIt) {
    StepIndexSet set;
    ASSERT_TRUE(set.insert(200000));  // too far for an empty bitmap
    // Measured when only the far index is in.
    const size_t small = set.heapBytes();
    EXPECT_LT(small, 1024U);
    for (int64_t i = 0; i < 200000; ++i) ASSERT_TRUE(set.insert(i));
    EXPECT_FALSE(set.insert(200000));
    EXPECT_TRUE(set.contains(200000));
    // The bound below is two bits per index plus 1024: 200001 / 8 × 2 + 1024 = 51024 bytes.
    EXPECT_EQ(set.size(), 200001U);
    // A bit per index, not a hash node.
    EXPECT_LT(set.heapBytes(), 200001U / 8 * 2 + 1024);
}

TEST(StepIndexSetTest, EqualityIsAboutMembersNotLayout) {
    StepIndexSet grownFirst;
    StepIndexSet farFirst;
    for (int64_t i = 0; i < 70000; ++i) grownFirst.insert(i);
    // 70009 lies just past the dense range 0..69999; farFirst inserts it before that range exists.
    grownFirst.insert(69999 + 10);
    farFirst.insert(69999 + 10);
    for (int64_t i = 0; i < 70000; ++i) farFirst.insert(i);
    EXPECT_EQ(grownFirst, farFirst);
    // One differing member, a negative, must break equality.
    farFirst.insert(-5);
    EXPECT_NE(grownFirst, farFirst);
}

}  // namespace
}  // namespace halvorn
