#include "SharedStore.h"

#include <QCoreApplication>

#include "PlatformFactory.h"
#include "resources/ProcHostStatistics.h"
#include "resources/SystemResourceMonitor.h"
#include "transcript/TranscriptScanner.h"

namespace halvorn {

AppStateStore& sharedStore() {
    static AppStateStore* const store = [] {
        AppStateStoreParts parts;
        parts.brainDirectory = TranscriptScanner::defaultBrainDirectoryURL();
        // The scanner's cache and the monitor's previous counters live for the whole run; each is
        // touched only by its own executor.
        auto scanner = std::make_shared<TranscriptScanner>(parts.brainDirectory);
        auto monitor = std::make_shared<SystemResourceMonitor>(makeProcHostStatistics());
        // Steps older than any period a snapshot shows are folded, on each scan as they age.
        parts.scanAll = [scanner, clock = parts.clock] {
            return scanner->scanAll(TranscriptScanner::foldHorizon(clock()));
        };
        parts.scanChanged = [scanner, clock = parts.clock](const TranscriptChanges& changes) {
            return scanner->scanChanged(changes, TranscriptScanner::foldHorizon(clock()));
        };
        parts.sample = [monitor] { return monitor->sample(); };
        parts.scanExecutor = SerialExecutor::makeThreadExecutor();
        parts.sampleExecutor = SerialExecutor::makeThreadExecutor();
        parts.scheduler = Scheduler::makeEventLoopScheduler();
        parts.directoryWatcher = platform::makeDirectoryWatcher();
        parts.userDefaults = platform::makeUserDefaults();
        parts.workspace = platform::makeWorkspace();
        parts.loginItems = platform::makeLoginItemService();
        parts.imagePicker = platform::makeImageFilePicker();
        parts.applicationSupportDirectory = platform::applicationSupportDirectory();
        parts.saveSettingsInBackground = true;
        // Never released: it lives as long as the application object.
        return new AppStateStore(std::move(parts), QCoreApplication::instance());
    }();
    return *store;
}

}  // namespace halvorn
