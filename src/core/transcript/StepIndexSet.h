#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace halvorn {

// The step indices one transcript has recorded. Real indices count up from 0 and synthetic ones
// count down from -1000001, so both runs live in bitmaps (a bit per index instead of a hash node
// per index); anything else, or an index far beyond what the bitmaps already cover, goes to a
// small hash set so one stray huge index cannot make a bitmap huge.
class StepIndexSet {
public:
    // Adds `index`; false when it was already present.
    bool insert(int64_t index);
    bool contains(int64_t index) const;
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    // Heap bytes held, for measuring what a recorded step costs.
    size_t heapBytes() const;

    friend bool operator==(const StepIndexSet& a, const StepIndexSet& b);

private:
    struct Bitmap {
        std::vector<uint64_t> words;
        size_t count = 0;

        bool covers(uint64_t position) const { return position / 64 < words.size(); }
        bool test(uint64_t position) const { return (words[position / 64] >> (position % 64)) & 1U; }
        bool mayGrowTo(uint64_t position) const;
        template <typename F>
        void forEach(F&& f) const;
    };

    void adoptOutliers();

    Bitmap real_;       // index i >= 0 at position i
    Bitmap synthetic_;  // index i <= -1000001 at position -1000001 - i
    std::unordered_set<int64_t> outliers_;
    size_t count_ = 0;
};

}  // namespace halvorn
