#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "StepUsage.h"

namespace halvorn {

// The steps of one conversation: a value like a vector, whose elements are shared by every copy.
// The scanner keeps each transcript's steps for its whole life and hands a record of them out on
// every scan; sharing makes that hand-out one reference count instead of a copy of every step.
// Changing a list whose elements another copy still shares copies them first (copy-on-write), so
// no holder ever sees another's change. Copies may live on other threads: the elements are never
// written while shared.
class StepList {
public:
    using value_type = StepUsage;
    using size_type = size_t;
    using const_iterator = const StepUsage*;
    using iterator = const_iterator;
    using const_reference = const StepUsage&;
    using reference = const_reference;

    StepList() = default;
    StepList(std::initializer_list<StepUsage> steps) : StepList(std::vector<StepUsage>(steps)) {}
    StepList(std::vector<StepUsage> steps);
    StepList(const StepList& other) noexcept : block_(other.block_) {
        if (block_) block_->references.fetch_add(1, std::memory_order_relaxed);
    }
    StepList(StepList&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    StepList& operator=(const StepList& other) noexcept {
        StepList copy(other);
        std::swap(block_, copy.block_);
        return *this;
    }
    StepList& operator=(StepList&& other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    ~StepList() { release(); }

    size_t size() const { return block_ ? block_->steps.size() : 0; }
    bool empty() const { return size() == 0; }
    const StepUsage* data() const { return block_ ? block_->steps.data() : nullptr; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size(); }
    const StepUsage& operator[](size_t index) const { return block_->steps[index]; }
    const StepUsage& at(size_t index) const;  // throws std::out_of_range, like a vector's
    const StepUsage& front() const { return block_->steps.front(); }
    const StepUsage& back() const { return block_->steps.back(); }
    size_t capacity() const { return block_ ? block_->steps.capacity() : 0; }

    // Changes; each copies the elements first while another list shares them.
    void push_back(const StepUsage& step) { own(1).push_back(step); }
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
        if (a.block_ == b.block_) return true;
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (!(a[i] == b[i])) return false;
        }
        return true;
    }

private:
    struct Block {
        std::atomic<uint32_t> references{1};
        std::vector<StepUsage> steps;
    };

    // The elements, no longer shared, with room for `extra` more.
    std::vector<StepUsage>& own(size_t extra);
    void release() noexcept {
        if (block_ && block_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
        block_ = nullptr;
    }

    Block* block_ = nullptr;
};

}  // namespace halvorn
