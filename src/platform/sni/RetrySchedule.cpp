#include "sni/RetrySchedule.h"

#include <algorithm>

namespace halvorn {

RetrySchedule::RetrySchedule(Duration first, Duration longest)
    : first_(std::max(first, Duration(1))), longest_(std::max(longest, first_)), coming_(first_), last_(first_) {}

RetrySchedule::Duration RetrySchedule::next() {
    last_ = coming_;
    // Halving the longest before comparing keeps the doubling clear of overflow.
    coming_ = coming_ > longest_ / 2 ? longest_ : coming_ * 2;
    return last_;
}

void RetrySchedule::reset() {
    coming_ = first_;
    last_ = first_;
}

}  // namespace halvorn
