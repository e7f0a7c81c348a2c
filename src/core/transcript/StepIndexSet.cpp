#include "StepIndexSet.h"

#include <bit>

namespace halvorn {

namespace {

constexpr int64_t kFirstSyntheticIndex = -1000001;

// Below 65,536 indices a bitmap may grow freely (8 KiB at most); beyond, it must stay at least
// one-eighth full, i.e. at most one byte of bitmap per recorded index.
constexpr uint64_t kFreeWords = 1024;

enum class Run { real, synthetic, none };

struct Location {
    Run run;
    uint64_t position;
};

Location locate(int64_t index) {
    if (index >= 0) return {Run::real, static_cast<uint64_t>(index)};
    // No overflow: index <= -1000001 keeps the difference within int64.
    if (index <= kFirstSyntheticIndex) return {Run::synthetic, static_cast<uint64_t>(kFirstSyntheticIndex - index)};
    return {Run::none, 0};
}

int64_t indexAt(Run run, uint64_t position) {
    return run == Run::real ? static_cast<int64_t>(position) : kFirstSyntheticIndex - static_cast<int64_t>(position);
}

}  // namespace

bool StepIndexSet::Bitmap::mayGrowTo(uint64_t position) const {
    const uint64_t neededWords = position / 64 + 1;
    return neededWords <= kFreeWords || neededWords * 8 <= count + 1;
}

template <typename F>
void StepIndexSet::Bitmap::forEach(F&& f) const {
    for (size_t w = 0; w < words.size(); ++w) {
        for (uint64_t bits = words[w]; bits != 0; bits &= bits - 1) {
            f(static_cast<uint64_t>(w) * 64 + static_cast<uint64_t>(std::countr_zero(bits)));
        }
    }
}

bool StepIndexSet::insert(int64_t index) {
    const Location where = locate(index);
    if (where.run != Run::none) {
        Bitmap& bitmap = where.run == Run::real ? real_ : synthetic_;
        if (!bitmap.covers(where.position) && bitmap.mayGrowTo(where.position)) {
            bitmap.words.resize(where.position / 64 + 1, 0);
            if (!outliers_.empty()) adoptOutliers();
        }
        if (bitmap.covers(where.position)) {
            if (bitmap.test(where.position)) return false;
            bitmap.words[where.position / 64] |= uint64_t{1} << (where.position % 64);
            ++bitmap.count;
            ++count_;
            return true;
        }
    }
    if (!outliers_.insert(index).second) return false;
    ++count_;
    return true;
}

bool StepIndexSet::contains(int64_t index) const {
    const Location where = locate(index);
    if (where.run != Run::none) {
        const Bitmap& bitmap = where.run == Run::real ? real_ : synthetic_;
        // Outliers are moved into a bitmap as soon as it covers them, so a covered index is
        // decided by its bit alone.
        if (bitmap.covers(where.position)) return bitmap.test(where.position);
    }
    return !outliers_.empty() && outliers_.count(index) != 0;
}

void StepIndexSet::adoptOutliers() {
    for (auto it = outliers_.begin(); it != outliers_.end();) {
        const Location where = locate(*it);
        Bitmap* bitmap = where.run == Run::real ? &real_ : where.run == Run::synthetic ? &synthetic_ : nullptr;
        if (bitmap && bitmap->covers(where.position)) {
            bitmap->words[where.position / 64] |= uint64_t{1} << (where.position % 64);
            ++bitmap->count;
            it = outliers_.erase(it);
        } else {
            ++it;
        }
    }
}

size_t StepIndexSet::heapBytes() const {
    // An unordered_set node holds the value and a next pointer (plus the cached hash for int64
    // keys it does not keep); the bucket array holds one pointer per bucket.
    return (real_.words.capacity() + synthetic_.words.capacity()) * sizeof(uint64_t) +
           outliers_.size() * (sizeof(int64_t) + sizeof(void*)) + outliers_.bucket_count() * sizeof(void*);
}

bool operator==(const StepIndexSet& a, const StepIndexSet& b) {
    if (a.count_ != b.count_) return false;
    // The same members may sit in a bitmap on one side and among the outliers on the other.
    bool same = true;
    a.real_.forEach([&](uint64_t p) { same = same && b.contains(indexAt(Run::real, p)); });
    a.synthetic_.forEach([&](uint64_t p) { same = same && b.contains(indexAt(Run::synthetic, p)); });
    for (const int64_t index : a.outliers_) same = same && b.contains(index);
    return same;
}

}  // namespace halvorn
