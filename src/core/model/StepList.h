#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "StepUsage.h"

namespace halvorn {

// The steps of one conversation: a value like a vector, whose elements are shared by every copy.
// The scanner keeps each transcript's steps for its whole life and hands a record of them out on
// every scan; sharing makes that hand-out one reference count instead of a copy of every step.
// A list sees only its own first size() elements of the shared storage, which never change while
// shared. Appending writes past them in place when no other copy has appended there yet and there
// is room, so the scanner's appends to a list whose records are still held cost what they add;
// any other change to a shared list copies the elements first (copy-on-write). No holder ever sees
// another's change. Copies may live on other threads.
class StepList {
public:
    // What a pass over the list would learn of its elements' instants and actual tokens, kept with
    // each change so that a caller can see, without reading the elements, that none of them can
    // matter to it.
    struct Summary {
        // The earliest and latest instant, as running std::min/std::max from +/-infinity take
        // them: a not-a-number instant never counts.
        double earliest = std::numeric_limits<double>::infinity();
        double latest = -std::numeric_limits<double>::infinity();
        // Their actual tokens added in line order; when `actualTokensExact`, every step's are
        // non-negative and the sum never reached the limit, so adding it to any running sum gives
        // what adding the steps one by one would.
        int64_t actualTokens = 0;
        bool actualTokensExact = true;

        void add(const StepUsage& step);
        bool operator==(const Summary&) const = default;
    };

    using value_type = StepUsage;
    using size_type = size_t;
    using const_iterator = const StepUsage*;
    using iterator = const_iterator;
    using const_reference = const StepUsage&;
    using reference = const_reference;

    StepList() = default;
    StepList(std::initializer_list<StepUsage> steps) : StepList(std::vector<StepUsage>(steps)) {}
    StepList(std::vector<StepUsage> steps);
    StepList(const StepList& other) noexcept : block_(other.block_), size_(other.size_), summary_(other.summary_) {
        if (block_) block_->references.fetch_add(1, std::memory_order_relaxed);
    }
    StepList(StepList&& other) noexcept : block_(other.block_), size_(other.size_), summary_(other.summary_) {
        other.block_ = nullptr;
        other.size_ = 0;
        other.summary_ = {};
    }
    StepList& operator=(const StepList& other) noexcept {
        StepList copy(other);
        swap(copy);
        return *this;
    }
    StepList& operator=(StepList&& other) noexcept {
        swap(other);
        return *this;
    }
    ~StepList() { release(); }

    // Read from the list itself: no look at the shared elements.
    size_t size() const { return size_; }
    const Summary& summary() const { return summary_; }
    bool empty() const { return size() == 0; }
    const StepUsage* data() const { return block_ ? block_->elements() : nullptr; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size(); }
    const StepUsage& operator[](size_t index) const { return block_->elements()[index]; }
    const StepUsage& at(size_t index) const;  // throws std::out_of_range, like a vector's
    const StepUsage& front() const { return block_->elements()[0]; }
    const StepUsage& back() const { return block_->elements()[size_ - 1]; }
    size_t capacity() const { return block_ ? block_->capacity : 0; }

    // Changes; each copies the elements first while another list shares them, but for an append
    // that can be made in place (see above).
    void push_back(const StepUsage& step) {
        if (!block_ || !claimNextSlot()) {
            // Room for an eighth more: the scanner gives back spare room beyond that.
            moveToNewBlock(size_ + size_ / 8 + 8);
            block_->constructed.store(size_ + 1, std::memory_order_relaxed);
        }
        new (block_->elements() + size_) StepUsage(step);  // copying a step never throws
        ++size_;
        summary_.add(step);
    }
    void reserve(size_t count);
    void clear();
    // Removes the first `count` elements (all of them when fewer). A shared list gets a copy of
    // the rest, with no spare room; an own one keeps its capacity for what follows.
    void eraseFront(size_t count);
    // Gives spare capacity back; left alone while shared, where it would cost a copy.
    void shrink_to_fit();

    bool sharesStorageWith(const StepList& other) const { return block_ && block_ == other.block_; }
    // Heap bytes of the elements and their header; shared storage counts in full for each holder.
    size_t heapBytes() const;

    friend bool operator==(const StepList& a, const StepList& b) {
        if (a.size() != b.size()) return false;
        if (a.block_ == b.block_) return true;
        for (size_t i = 0; i < a.size(); ++i) {
            if (!(a[i] == b[i])) return false;
        }
        return true;
    }

private:
    // The storage: a header and room for `capacity` elements after it, the first `constructed` of
    // them made. Each list reads its own first size() of them.
    struct Block {
        std::atomic<uint32_t> references{1};
        std::atomic<size_t> constructed{0};
        size_t capacity = 0;

        StepUsage* elements() { return reinterpret_cast<StepUsage*>(this + 1); }
        const StepUsage* elements() const { return reinterpret_cast<const StepUsage*>(this + 1); }
        static Block* make(size_t capacity);
        static void destroy(Block* block) noexcept;
    };
    static_assert(sizeof(Block) % alignof(StepUsage) == 0);

    // Whether the next element may be written in place: there is room, and no list has written
    // past this one's elements yet (the claim makes sure of that for copies on other threads).
    bool claimNextSlot() {
        if (size_ == block_->capacity) return false;
        size_t expected = size_;
        return block_->constructed.compare_exchange_strong(expected, size_ + 1, std::memory_order_acq_rel);
    }
    // This list's elements copied into storage of its own with room for `capacity`.
    void moveToNewBlock(size_t capacity);
    // Whether no other list shares the storage; the elements past this list's are dropped then.
    bool ownsAlone();
    void swap(StepList& other) noexcept {
        std::swap(block_, other.block_);
        std::swap(size_, other.size_);
        std::swap(summary_, other.summary_);
    }
    // The summary read afresh from the elements, after a change that removed some.
    void resummarize();
    void release() noexcept {
        if (block_ && block_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) Block::destroy(block_);
        block_ = nullptr;
    }

    Block* block_ = nullptr;
    size_t size_ = 0;
    Summary summary_;
};

}  // namespace halvorn
