#include <gtest/gtest.h>

#include <signal.h>

#include <QCoreApplication>
#include <QTimer>

#include "TerminationSignals.h"

namespace halvorn {
namespace {

// Each signal ends the event loop the ordinary way, with aboutToQuit, instead of the process.
TEST(TerminationSignalsTest, ASignalQuitsTheEventLoop) {
    const TerminationSignals quitOnSignal;
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        int quits = 0;
        const auto connection = QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [&quits] { ++quits; });
        QTimer::singleShot(0, qApp, [number] { ::raise(number); });
        EXPECT_EQ(QCoreApplication::exec(), 0);
        EXPECT_EQ(quits, 1) << number;
        QObject::disconnect(connection);
    }
}

}  // namespace
}  // namespace halvorn
