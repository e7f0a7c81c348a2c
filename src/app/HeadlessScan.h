#pragma once

#include <memory>
#include <vector>

#include "HeadlessDump.h"
#include "model/ConversationRecord.h"
#include "model/Instant.h"
#include "model/SystemMetrics.h"
#include "transcript/TranscriptScanner.h"

namespace halvorn {

// What one scan from the command line gathers: the transcripts' records (steps older than the
// report's week only summed, so months of history stay cheap), one resource sample, and the
// moment the figures are computed for, read once both are in. The scanner comes along: letting go
// of the state of every transcript it read takes a while, which the headless report leaves for
// after its print.
struct HeadlessScan {
    std::unique_ptr<TranscriptScanner> scanner;
    std::vector<ConversationRecord> records;
    SystemMetrics metrics;
    Instant now;
};

// The one scan the headless report and `--status` (when no instance runs) make: a fresh scanner
// and monitor, the settle delay that gives the CPU figure its span, then the scan and the sample.
HeadlessScan scanOnce(const HeadlessDumpEnvironment& environment);

}  // namespace halvorn
