// What a screen reader (Orca) is told: the real program on a desktop with the AT-SPI bus, its
// accessible tree read over that bus as Orca reads it. The console's sidebar tabs are page tabs
// with the shown one selected, its switches check boxes named by their rows and checked while on.

#include <gtest/gtest.h>

#include <optional>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>

#include "DesktopTest.h"

namespace halvorn {
namespace {

using namespace std::chrono_literals;
using testing::waitUntil;

// An object on the accessibility bus: the connection that holds it and its path.
struct Node {
    // The bus name that owns the object.
    QString service;
    QString path;
};

// AT-SPI's state bits (atspi-constants.h).
constexpr int stateChecked = 4;
constexpr int stateSelected = 23;

// Reads the accessible tree over one accessibility-bus connection, the same way a screen reader
// does; each query is a blocking call with a 5000 ms timeout.
class AccessibleTree {
public:
    explicit AccessibleTree(QDBusConnection bus) : bus_(std::move(bus)) {}

    QDBusMessage call(const Node& node, const char* method) const {
        return bus_.call(
            QDBusMessage::createMethodCall(node.service, node.path, QStringLiteral("org.a11y.atspi.Accessible"),
                                           QString::fromLatin1(method)),
            QDBus::Block, 5000);
    }
    // Properties.Get returns the name wrapped in a variant; an empty reply, as on an error, gives
    // an empty string.
    QString name(const Node& node) const {
        QDBusMessage get = QDBusMessage::createMethodCall(
            node.service, node.path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.a11y.atspi.Accessible") << QStringLiteral("Name");
        const QDBusMessage reply = bus_.call(get, QDBus::Block, 5000);
        return reply.arguments().isEmpty() ? QString()
                                           : reply.arguments().front().value<QDBusVariant>().variant().toString();
    }
    QString role(const Node& node) const {
        const QDBusMessage reply = call(node, "GetRoleName");
        return reply.arguments().isEmpty() ? QString() : reply.arguments().front().toString();
    }
    // GetState returns 32-bit words, so bit b sits in word b/32 at position b%32; e.g.
    // stateSelected 23 is word 0, bit 23. A missing word counts as not set.
    bool hasState(const Node& node, int bit) const {
        const QDBusMessage reply = call(node, "GetState");
        if (reply.arguments().isEmpty()) return false;
        QList<uint> words;
        reply.arguments().front().value<QDBusArgument>() >> words;
        return words.size() > bit / 32 && (words[bit / 32] >> (bit % 32)) & 1u;
    }
    // GetChildren returns an array of (bus name, object path) structures, unpacked here into
    // Nodes.
    std::vector<Node> children(const Node& node) const {
        std::vector<Node> found;
        const QDBusMessage reply = call(node, "GetChildren");
        if (reply.arguments().isEmpty()) return found;
        const QDBusArgument list = reply.arguments().front().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            Node child;
            QDBusObjectPath path;
            list.beginStructure();
            list >> child.service >> path;
            list.endStructure();
            child.path = path.path();
            found.push_back(child);
        }
        list.endArray();
        return found;
    }
    // The first node under `from` (depth first) with this role and name.
    std::optional<Node> find(const Node& from, const QString& wantedRole, const QString& wantedName,
                             int depth = 0) const {
        // The depth cap of 40 bounds the recursion; each visited node costs a role call and
        // possibly a name call.
        if (depth > 40) return std::nullopt;
        if (role(from) == wantedRole && name(from) == wantedName) return from;
        for (const Node& child : children(from)) {
            if (auto hit = find(child, wantedRole, wantedName, depth + 1)) return hit;
        }
        return std::nullopt;
    }

private:
    QDBusConnection bus_;
};

class AccessibilityEndToEndTest : public testing::DesktopTest {
protected:
    // `prefix` is set before the base SetUp runs so that SetUp sees it.
    void SetUp() override {
        prefix = "accessibility";
        DesktopTest::SetUp();
    }
};

TEST_F(AccessibilityEndToEndTest, TheConsoleReadsAsPageTabsAndCheckBoxes) {
    // The accessibility bus of the session, with its registry, as a desktop starts it for Orca.
    startHost({"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"}, "at-spi-bus");
    // The launcher owns org.a11y.Bus on the session bus; its GetAddress gives the separate
    // accessibility bus that the reader then connects to.
    const QString busService = QStringLiteral("org.a11y.Bus");
    ASSERT_TRUE(waitUntil([&] { return testing::serviceOwned(*observer, busService); }, 30s));
    const QDBusReply<QString> address = observer->call(QDBusMessage::createMethodCall(
        busService, QStringLiteral("/org/a11y/bus"), busService, QStringLiteral("GetAddress")));
    ASSERT_TRUE(address.isValid()) << address.error().message().toStdString();
    const QDBusConnection a11y = QDBusConnection::connectToBus(address.value(), QStringLiteral("a11y-reader"));
    ASSERT_TRUE(a11y.isConnected());
    const AccessibleTree tree(a11y);

    auto environment = programEnvironment();
    // Makes the program expose its accessible tree even though no screen reader setting is on.
    environment["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1";
    startHalvorn({HALVORN_EXECUTABLE}, environment);
    const Node desktop{QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root")};
    std::optional<Node> app;
    // Polls for up to 60 s: the application may register after it starts, and its sidebar tab may
    // appear later still; `app` keeps the last child named Halvorn.
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const Node& candidate : tree.children(desktop)) {
                if (tree.name(candidate) == QStringLiteral("Halvorn")) app = candidate;
            }
            return app && tree.find(*app, QStringLiteral("page tab"), QStringLiteral("总控与预览"));
        },
        60s))
        << "the console's sidebar on the accessibility bus";

    const auto overview = tree.find(*app, QStringLiteral("page tab"), QStringLiteral("总控与预览"));
    EXPECT_TRUE(tree.hasState(*overview, stateSelected)) << "the shown tab is selected";
    const auto quota = tree.find(*app, QStringLiteral("page tab"), QStringLiteral("额度与校准"));
    ASSERT_TRUE(quota.has_value());
    EXPECT_FALSE(tree.hasState(*quota, stateSelected));

    const auto mainIcon = tree.find(*app, QStringLiteral("check box"), QStringLiteral("主图标"));
    ASSERT_TRUE(mainIcon.has_value()) << "the main icon's switch";
    EXPECT_TRUE(tree.hasState(*mainIcon, stateChecked)) << "on by default";
    const auto launch = tree.find(*app, QStringLiteral("check box"), QStringLiteral("登录时自动启动"));
    ASSERT_TRUE(launch.has_value());
    EXPECT_FALSE(tree.hasState(*launch, stateChecked));
}

}  // namespace
}  // namespace halvorn
