/*
 * Implements the shared, copy-on-write storage of a step list. Each Block is one heap allocation:
 * a reference-counted header followed by raw room for elements, of which only the first
 * `constructed` are live. A change first calls ownsAlone. For a sole holder, that drops elements
 * other copies appended past this list's end, and the change then works in place. A shared list
 * instead copies its visible elements into a fresh block through moveToNewBlock and releases the
 * old one. Each change that removes elements ends with resummarize.
 */
#include "StepList.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace halvorn {

void StepList::Summary::add(const StepUsage& step) {
    const double t = step.timestamp.secondsSinceReferenceDate;
    earliest = std::min(earliest, t);
    latest = std::max(latest, t);
    // A negative count can make the running sum differ from adding the steps one by one, so the
    // sum is marked inexact.
    if (step.inputTokens < 0 || step.outputTokens < 0) actualTokensExact = false;
    actualTokens = saturatingAdd(actualTokens, step.actualTokens());
    // Reaching the maximum means the sum saturated and lost the rest: for example, max − 1 plus 5
    // stays at max.
    if (actualTokens == std::numeric_limits<int64_t>::max()) actualTokensExact = false;
}

StepList::Block* StepList::Block::make(size_t capacity) {
    void* memory = ::operator new(sizeof(Block) + capacity * sizeof(StepUsage));
    Block* block = new (memory) Block;
    block->capacity = capacity;
    return block;
}

void StepList::Block::destroy(Block* block) noexcept {
    // Destroys every constructed element, including those that other copies appended past any
    // list's size.
    std::destroy_n(block->elements(), block->constructed.load(std::memory_order_relaxed));
    block->~Block();
    ::operator delete(block);
}

StepList::StepList(std::vector<StepUsage> steps) {
    if (steps.empty()) return;
    block_ = Block::make(steps.size());
    std::uninitialized_move(steps.begin(), steps.end(), block_->elements());
    block_->constructed.store(steps.size(), std::memory_order_relaxed);
    size_ = steps.size();
    resummarize();
}

void StepList::moveToNewBlock(size_t capacity) {
    Block* block = Block::make(std::max(capacity, size_));
    // Copies rather than moves, since other lists may still read these elements; release comes
    // only afterwards, because it may free the source block.
    std::uninitialized_copy_n(data(), size_, block->elements());
    block->constructed.store(size_, std::memory_order_relaxed);
    release();
    block_ = block;
}

bool StepList::ownsAlone() {
    // Acquire: the last other holder's reads of the elements happen before our writes.
    if (!block_ || block_->references.load(std::memory_order_acquire) != 1) return false;
    const size_t constructed = block_->constructed.load(std::memory_order_relaxed);
    // For example, with size 3 and constructed 5 after a copy that is now gone appended two, those
    // two are destroyed so that in-place writes start at 3 again.
    if (constructed > size_) {
        std::destroy_n(block_->elements() + size_, constructed - size_);
        block_->constructed.store(size_, std::memory_order_relaxed);
    }
    return true;
}

void StepList::resummarize() {
    summary_ = {};
    for (const StepUsage& step : *this) summary_.add(step);
}

const StepUsage& StepList::at(size_t index) const {
    if (index >= size()) throw std::out_of_range("StepList::at");
    return (*this)[index];
}

void StepList::reserve(size_t count) {
    if (count <= capacity()) return;
    moveToNewBlock(count);
}

void StepList::clear() {
    if (ownsAlone()) {
        std::destroy_n(block_->elements(), size_);
        block_->constructed.store(0, std::memory_order_relaxed);
    } else {
        release();
    }
    size_ = 0;
    resummarize();
}

void StepList::eraseFront(size_t count) {
    if (count == 0 || !block_) return;
    if (count >= size()) {
        clear();
        return;
    }
    const size_t kept = size_ - count;
    if (ownsAlone()) {
        StepUsage* elements = block_->elements();
        std::move(elements + count, elements + size_, elements);
        std::destroy_n(elements + kept, count);
        block_->constructed.store(kept, std::memory_order_relaxed);
    } else {
        Block* block = Block::make(kept);
        std::uninitialized_copy_n(data() + count, kept, block->elements());
        block->constructed.store(kept, std::memory_order_relaxed);
        release();
        block_ = block;
    }
    size_ = kept;
    resummarize();
}

void StepList::shrink_to_fit() {
    if (capacity() > size_ && ownsAlone()) {
        // An empty own list frees its block entirely rather than keeping unused capacity.
        if (size_ == 0) {
            release();
        } else {
            moveToNewBlock(size_);
        }
    }
}

size_t StepList::heapBytes() const { return block_ ? sizeof(Block) + block_->capacity * sizeof(StepUsage) : 0; }

}  // namespace halvorn
