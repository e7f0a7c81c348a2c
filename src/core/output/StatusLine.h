#pragma once

#include <optional>
#include <string>

#include "json/StatusState.h"
#include "model/QuotaSettings.h"

// What `halvorn --status` prints for one state, in each of its formats.
namespace halvorn::StatusLine {

// The status picture's texts on one line, following the bar's settings: the quota text when
// `showQuotaInBar`, then the resource read-out when `showResourcesInBar` ("C 12% M 48%" for the
// stacked style, "CPU 12% · RAM 48%" otherwise; mini bars have no text of their own, so they read
// inline). With both off the remaining percent alone, as the picture then shows the ring.
std::string text(const StatusState& state, const QuotaSettings& settings);

// Several lines for a panel's tooltip: the remaining share and its level, usage against the
// budget, burn rate, recovery, the time to the limit, and CPU and memory.
std::string tooltip(const StatusState& state);

// One line of Waybar's custom-module JSON: "text" as above, "tooltip", "class" the quota level's
// name and "percentage" the remaining whole percent.
std::string waybar(const StatusState& state, const QuotaSettings& settings);

}  // namespace halvorn::StatusLine
