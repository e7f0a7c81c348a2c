#include <gtest/gtest.h>

#include <QCoreApplication>

#include "fake/FakeWorkspace.h"

namespace halvorn {
namespace {

// The store hears the workspace through queued connections (its observers run as later tasks on
// the main thread), so the optional process id must survive being queued.
TEST(FakeWorkspace, SignalsCarryTheProcessIdThroughQueuedConnections) {
    FakeWorkspace workspace;
    std::vector<std::pair<char, std::optional<int32_t>>> heard;
    QObject::connect(
        &workspace, &Workspace::applicationLaunched, &workspace,
        [&](std::optional<int32_t> pid) { heard.emplace_back('l', pid); }, Qt::QueuedConnection);
    QObject::connect(
        &workspace, &Workspace::applicationActivated, &workspace,
        [&](std::optional<int32_t> pid) { heard.emplace_back('a', pid); }, Qt::QueuedConnection);
    QObject::connect(
        &workspace, &Workspace::applicationTerminated, &workspace,
        [&](std::optional<int32_t> pid) { heard.emplace_back('t', pid); }, Qt::QueuedConnection);
    workspace.emitLaunched(42);
    workspace.emitActivated(std::nullopt);
    workspace.emitTerminated(42);
    EXPECT_TRUE(heard.empty());
    QCoreApplication::processEvents();
    const decltype(heard) expected{{'l', 42}, {'a', std::nullopt}, {'t', 42}};
    EXPECT_EQ(heard, expected);

    workspace.applications = {RunningApplication{.processIdentifier = 7}};
    EXPECT_TRUE(workspace.activate(7));
    EXPECT_FALSE(workspace.activate(8));
    EXPECT_EQ(workspace.activations, (std::vector<int32_t>{7, 8}));
}

}  // namespace
}  // namespace halvorn
