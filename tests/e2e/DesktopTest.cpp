/*
 * Sets up and tears down the desktop each end-to-end test runs on. startDesktop makes the folders,
 * optionally an X server, then a private bus and a watching connection. TearDown stops these in
 * reverse. Every started program is owned by the fixture and logs to an artefact named from
 * prefix.
 */
#include "DesktopTest.h"

#include "WaitUntil.h"

namespace halvorn::testing {

void DesktopTest::startDesktop(const Options& options) {
    makePrivateFolder(runtime);
    std::filesystem::create_directories(scratch.path() / "tmp");
    std::filesystem::create_directories(screenshots);
    std::string error;
    // With x false, display stays empty, and environment() passes it on as such.
    if (options.x) {
        ASSERT_TRUE(x.start(scratch.path().string(), error)) << error;
        display = x.display();
    }
    // The bus is started after the X server because environment() reads display.
    ASSERT_TRUE(bus.start(error, environment(), options.busOpenToAllUsers)) << error;
    observer = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("e2e-observer")));
    ASSERT_TRUE(observer->isConnected());
}

void DesktopTest::TearDown() {
    halvorn.reset();
    while (!hosts.empty()) hosts.pop_back();
    observer.reset();
    // Only after the observer is gone can the named connection be dropped from Qt's registry.
    QDBusConnection::disconnectFromBus(QStringLiteral("e2e-observer"));
    bus.stop();
    x.stop();
}

std::map<std::string, std::string> DesktopTest::environment() const {
    auto environment = userEnvironment(home, runtime, display, bus.address());
    environment["TMPDIR"] = (scratch.path() / "tmp").string();
    return environment;
}

std::map<std::string, std::string> DesktopTest::programEnvironment() const {
    auto environment = this->environment();
    environment["QT_QPA_PLATFORM"] = "xcb";
    return environment;
}

ChildProcess& DesktopTest::startHost(const std::vector<std::string>& argv, const std::string& name) {
    return startHost(argv, environment(), name);
}

ChildProcess& DesktopTest::startHost(const std::vector<std::string>& argv,
                                     const std::map<std::string, std::string>& environment, const std::string& name) {
    hosts.push_back(std::make_unique<ChildProcess>(argv, environment, ChildOutput::log(logFile(name))));
    return *hosts.back();
}

ChildProcess& DesktopTest::startHalvorn(const std::vector<std::string>& argv,
                                        const std::map<std::string, std::string>& environment) {
    // The previous program is released before the new one is constructed.
    halvorn.reset();
    halvorn = std::make_unique<ChildProcess>(argv, environment, ChildOutput::log(logFile("halvorn")));
    return *halvorn;
}

std::optional<WindowInfo> DesktopTest::findWindow(const std::function<bool(const WindowInfo&)>& matches) const {
    for (const auto& w : windows()) {
        if (matches(w)) return w;
    }
    return std::nullopt;
}

bool DesktopTest::painted(const QRect& area) const {
    // More than 12 distinct colours in the area counts as painted.
    return waitUntil([&] { return colourCount(screenshot(display), area) > 12; });
}

std::filesystem::path DesktopTest::artefact(const std::string& name) const {
    // For example, prefix "notification" and name "dunst.log" give "notification-dunst.log".
    return screenshots / (prefix + "-" + name);
}

void DesktopTest::save(const std::string& name, const QImage& image) const {
    EXPECT_TRUE(image.save(QString::fromStdString(artefact(name + ".png").string()))) << name;
}

}  // namespace halvorn::testing
