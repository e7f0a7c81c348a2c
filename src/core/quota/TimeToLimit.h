#pragma once

#include <optional>
#include <vector>

#include "QuotaRules.h"
#include "model/Instant.h"

namespace halvorn::QuotaCalculator {

// A step inside the window at `now`, as the projection needs it.
struct WindowStep {
    double leavesAfter = 0;  // seconds from now; the step still counts at that instant
    double actual = 0;       // input plus output tokens
    bool afterSync = false;  // counted while the window is calibrated
};

// What the snapshot's pass over the steps leaves for the projection of the window.
struct WindowState {
    Instant now;
    double budget = 0;
    Calibration calibration;
    double usedNow = 0;  // the snapshot's used share, not held to 0...1
    double burnPerSecond = 0;
    std::vector<WindowStep> steps;  // in any order
};

// When the five-hour window would be used up if tokens kept burning at the snapshot's burn rate:
// the used share carried forward, with the recorded steps leaving the window as time passes and
// a sync's figure fading out. 0 when the window is used up already; absent when that does not
// happen within the next five hours. Pure; it sorts the state's steps.
std::optional<double> secondsUntilLimit(WindowState window);

}  // namespace halvorn::QuotaCalculator
