#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/DisplayFigures.h"
#include "model/Instant.h"
#include "model/QuotaSnapshot.h"
#include "model/SystemMetrics.h"

namespace halvorn {

// The figures the running program hands to other programs (panels, scripts) through its state
// file, and that `--status` prints: one published snapshot and the latest resource sample.
struct StatusState {
    static constexpr int64_t formatVersion = 1;

    DisplayFigures figures;
    Instant updatedAt;
    std::optional<int64_t> pid;  // the running program that wrote it; absent when scanned on the spot

    bool operator==(const StatusState&) const = default;
};

StatusState makeStatusState(const QuotaSnapshot& snapshot, const SystemMetrics& metrics, Instant updatedAt,
                            std::optional<int64_t> pid);

// One line of compact JSON with sorted keys, no line feed: "version" 1, the ratios and their
// whole percents as shown, the figures above (absent optionals as null) and the instant as
// ISO 8601 ("updatedAt") and whole unix seconds ("updatedAtUnix"). Nothing when the instant
// cannot be written.
std::optional<std::string> encodeStatusState(const StatusState& state);

// All or nothing: a document of another version, or one missing a figure or holding one of the
// wrong type, gives nothing. The whole percents are derived, so they are not read back.
std::optional<StatusState> decodeStatusState(std::string_view text);

}  // namespace halvorn
