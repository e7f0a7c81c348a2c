#include <QApplication>

#include "CommandLine.h"
#include "HeadlessDump.h"
#include "PlatformFactory.h"
#include "resources/ProcHostStatistics.h"
#include "transcript/TranscriptScanner.h"

int main(int argc, char** argv) {
    using namespace halvorn;

    // Decided before any Qt object exists: the headless run creates none.
    if (wantsHeadlessDump({argv, static_cast<size_t>(argc)})) {
        const auto userDefaults = platform::makeUserDefaults();
        HeadlessDumpEnvironment environment;
        environment.brainDirectory = TranscriptScanner::defaultBrainDirectoryURL();
        environment.userDefaults = userDefaults.get();
        environment.makeHostStatistics = [] { return makeProcHostStatistics(); };
        return runHeadlessDump(environment);
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Halvorn"));
    QApplication::setQuitOnLastWindowClosed(false);
    return QApplication::exec();
}
