#include "StepList.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace halvorn {

void StepList::Summary::add(const StepUsage& step) {
    const double t = step.timestamp.secondsSinceReferenceDate;
    earliest = std::min(earliest, t);
    latest = std::max(latest, t);
    if (step.inputTokens < 0 || step.outputTokens < 0) actualTokensExact = false;
    actualTokens = saturatingAdd(actualTokens, step.actualTokens());
    if (actualTokens == std::numeric_limits<int64_t>::max()) actualTokensExact = false;
}

StepList::StepList(std::vector<StepUsage> steps) {
    if (steps.empty()) return;
    auto block = std::make_unique<Block>();
    block->steps = std::move(steps);
    block_ = block.release();
    resummarize();
}

void StepList::resummarize() {
    size_ = block_ ? block_->steps.size() : 0;
    summary_ = {};
    if (block_) {
        for (const StepUsage& step : block_->steps) summary_.add(step);
    }
}

const StepUsage& StepList::at(size_t index) const {
    if (index >= size()) throw std::out_of_range("StepList::at");
    return block_->steps[index];
}

std::vector<StepUsage>& StepList::own(size_t extra) {
    if (!block_) {
        block_ = new Block;
        return block_->steps;
    }
    // Acquire: the last other holder's reads of the elements happen before our writes.
    if (block_->references.load(std::memory_order_acquire) == 1) return block_->steps;
    auto copy = std::make_unique<Block>();
    const size_t count = block_->steps.size();
    // A list that is changed once is usually changed again: leave some room.
    copy->steps.reserve(count + std::max(extra, count / 8 + 8));
    copy->steps.assign(block_->steps.begin(), block_->steps.end());
    release();
    block_ = copy.release();
    return block_->steps;
}

void StepList::reserve(size_t count) {
    if (count <= capacity()) return;
    own(count > size() ? count - size() : 0).reserve(count);
}

void StepList::clear() {
    if (block_ && block_->references.load(std::memory_order_acquire) == 1) {
        block_->steps.clear();
    } else {
        release();
    }
    resummarize();
}

void StepList::eraseFront(size_t count) {
    if (count == 0 || !block_) return;
    if (count >= size()) {
        clear();
        return;
    }
    if (block_->references.load(std::memory_order_acquire) == 1) {
        block_->steps.erase(block_->steps.begin(), block_->steps.begin() + static_cast<std::ptrdiff_t>(count));
    } else {
        auto copy = std::make_unique<Block>();
        copy->steps.assign(block_->steps.begin() + static_cast<std::ptrdiff_t>(count), block_->steps.end());
        release();
        block_ = copy.release();
    }
    resummarize();
}

void StepList::shrink_to_fit() {
    if (block_ && block_->references.load(std::memory_order_acquire) == 1) block_->steps.shrink_to_fit();
}

size_t StepList::heapBytes() const { return block_ ? sizeof(Block) + block_->steps.capacity() * sizeof(StepUsage) : 0; }

}  // namespace halvorn
