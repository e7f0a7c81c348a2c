#include "HeadlessScan.h"

#include <thread>

#include "resources/SystemResourceMonitor.h"

namespace halvorn {

HeadlessScan scanOnce(const HeadlessDumpEnvironment& environment) {
    HeadlessScan scan;
    scan.scanner = std::make_unique<TranscriptScanner>(environment.brainDirectory);
    SystemResourceMonitor monitor(environment.makeHostStatistics(), environment.clock);
    // sleep_for runs on the steady clock and resumes after interruptions, as the CPU baseline wants.
    std::this_thread::sleep_for(environment.settleDelay);
    scan.records = scan.scanner->scanAll(TranscriptScanner::foldHorizon(environment.clock()));
    scan.metrics = monitor.sample();
    scan.now = environment.clock();
    return scan;
}

}  // namespace halvorn
