#include "sni/StatusNotifierItem.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QFile>
#include <QLoggingCategory>
#include <QTimer>

#include "sni/DBusMenuExporter.h"
#include "sni/DevicePixels.h"
#include "sni/StatusNotifierItemAdaptor.h"
#include "xdg/DesktopColorScheme.h"

namespace halvorn {

// Retries are told at debug level, hidden unless asked for: a missing host is no fault of ours.
Q_LOGGING_CATEGORY(trayLog, "halvorn.tray", QtInfoMsg)

namespace {

const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString itemPath = QStringLiteral("/StatusNotifierItem");
constexpr uint doNotQueue = 4;
constexpr uint primaryOwner = 1;

QString processName(uint pid) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(comm.readAll()).trimmed();
}

// The picture as drawn at each scale, so hosts pick the size they show without scaling.
QList<sni::IconPixmap> pixmapsOf(const ScaledPicture& picture) {
    QList<sni::IconPixmap> pixmaps;
    for (const QImage& image : picture) {
        if (!image.isNull()) pixmaps << sni::toIconPixmap(image);
    }
    return pixmaps;
}

QDBusMessage busCall(const QString& method) {
    return QDBusMessage::createMethodCall(busService, busPath, busService, method);
}

bool answered(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
}

}  // namespace

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, QObject* parent, std::chrono::milliseconds firstRetry)
    : StatusItem(parent),
      bus_(std::move(bus)),
      serviceName_(QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(::getpid())),
      retries_(firstRetry) {
    sni::registerTypes();
    new StatusNotifierItemAdaptor(this);
    // Hosts load the picture asynchronously, and GNOME's extension drops a load that a newer
    // signal interrupts and keeps a placeholder: a picture change is announced at most once per
    // interval, the last one always, and not while the host is still taking the item.
    iconSignalTimer_ = new QTimer(this);
    iconSignalTimer_->setSingleShot(true);
    iconSignalTimer_->setInterval(iconSignalInterval);
    connect(iconSignalTimer_, &QTimer::timeout, this, [this] {
        if (!iconChangePending_) return;
        iconChangePending_ = false;
        announceIcon();
    });
    retryTimer_ = new QTimer(this);
    retryTimer_->setSingleShot(true);
    connect(retryTimer_, &QTimer::timeout, this, [this] { registerWithWatcher(); });
    settleTimer_ = new QTimer(this);
    settleTimer_->setSingleShot(true);
    connect(settleTimer_, &QTimer::timeout, this, [this] { retries_.reset(); });
    colorScheme_ = new DesktopColorScheme(bus_, this);
    // Only hosts whose bar follows the desktop draw anew when its scheme changes.
    connect(colorScheme_, &DesktopColorScheme::changed, this, [this] {
        if (profile_.panelShade == PanelShade::unknown) emit hostChanged();
    });
    menu_ = new DBusMenuExporter(this);
    connect(menu_, &DBusMenuExporter::entryChosen, this, [this](int id) {
        // Under the pointer: the host's menu was opened there.
        if (id == popoverEntryId) {
            emit activated(QPoint());
        } else {
            emit menuEntryChosen(id);
        }
    });

    // Both objects are in place before the name is taken: a host may call as soon as it sees it.
    exported_ = bus_.registerObject(itemPath, this, QDBusConnection::ExportAdaptors) &&
                menu_->exportOn(bus_, QString::fromLatin1(menuPath));
    if (!exported_) {
        qCWarning(trayLog) << "could not export the status item on the session bus:" << bus_.lastError().message();
        QTimer::singleShot(0, this, [this] { setShown(false); });
        return;
    }

    // A watcher may hand its name straight to a successor (a shell started with --replace): every
    // change of owner is a new watcher to register with.
    watcher_ = new QDBusServiceWatcher(watcherService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) { watcherOwnerChanged(newOwner); });
    bus_.connect(watcherService, watcherPath, watcherService, QStringLiteral("StatusNotifierHostRegistered"), this,
                 SLOT(hostRegistered()));
    bus_.connect(watcherService, watcherPath, watcherService, QStringLiteral("StatusNotifierItemUnregistered"), this,
                 SLOT(itemUnregistered(QString)));
    requestName();
    checkWatcher();
}

StatusNotifierItem::~StatusNotifierItem() {
    if (!exported_) return;
    bus_.unregisterObject(itemPath);
    bus_.unregisterObject(QString::fromLatin1(menuPath));
    QDBusMessage release = busCall(QStringLiteral("ReleaseName"));
    release << serviceName_;
    bus_.send(release);
}

void StatusNotifierItem::whenAnswered(const QDBusMessage& call, std::function<void(const QDBusMessage&)> done) {
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [pending, done = std::move(done)](QDBusPendingCallWatcher*) {
                pending->deleteLater();
                done(pending->reply());
            });
}

void StatusNotifierItem::requestName() {
    QDBusMessage call = busCall(QStringLiteral("RequestName"));
    call << serviceName_ << doNotQueue;
    whenAnswered(call, [this](const QDBusMessage& reply) {
        nameOwned_ = answered(reply) && reply.arguments().first().toUInt() == primaryOwner;
        if (!nameOwned_) {
            qCWarning(trayLog) << "could not own" << serviceName_ << reply.errorMessage();
            setShown(false);
            return;
        }
        registerWithWatcher();
    });
}

void StatusNotifierItem::checkWatcher() {
    QDBusMessage call = busCall(QStringLiteral("NameHasOwner"));
    call << watcherService;
    whenAnswered(call, [this](const QDBusMessage& reply) {
        // The service watcher may have told first; either answer leads to one registration.
        if (watcherPresent_) return;
        watcherPresent_ = answered(reply) && reply.arguments().first().toBool();
        if (watcherPresent_) {
            registerWithWatcher();
        } else {
            setShown(false);
        }
    });
}

void StatusNotifierItem::watcherOwnerChanged(const QString& newOwner) {
    retryTimer_->stop();
    settleTimer_->stop();
    retries_.reset();
    if (newOwner.isEmpty()) {
        watcherPresent_ = false;
        ++registration_;
        setShown(false);
        return;
    }
    watcherPresent_ = true;
    registerWithWatcher();
}

void StatusNotifierItem::registerWithWatcher() {
    retryTimer_->stop();
    if (!nameOwned_ || !watcherPresent_) return;
    const int attempt = ++registration_;
    // The host is whoever owns the watcher's name; its profile is applied before registering,
    // so the host's first look finds what fits it.
    QDBusMessage pid = busCall(QStringLiteral("GetConnectionUnixProcessID"));
    pid << watcherService;
    whenAnswered(pid, [this, attempt](const QDBusMessage& reply) {
        if (attempt != registration_) return;
        hostProcessName_ = answered(reply) ? processName(reply.arguments().first().toUInt()) : QString();
        applyProfile(hostProfileFor(hostProcessName_));

        QDBusMessage call = QDBusMessage::createMethodCall(watcherService, watcherPath, watcherService,
                                                           QStringLiteral("RegisterStatusNotifierItem"));
        // By path, not by name: the watcher takes our unique name from the call. GNOME's extension
        // watches a registered well-known name, and that watch's first report resets the
        // properties it had just read and then fails to read them again, dropping the item.
        call << itemPath;
        whenAnswered(call, [this, attempt](const QDBusMessage& reply) {
            if (attempt != registration_) return;
            if (reply.type() != QDBusMessage::ReplyMessage) {
                // Plasma's watcher owns its name before its object is there and takes the item a
                // moment later. Said once per spell of refusals: the retries may go on for long.
                if (!refused_) qCWarning(trayLog) << "the tray watcher refused the item:" << reply.errorMessage();
                refused_ = true;
                setShown(false);
                retryLater("refused");
                return;
            }
            refused_ = false;
            // The host now sets the item up and loads its picture; once that is done it is told
            // once more, which also heals a load the host lost while setting up.
            iconSignalTimer_->start();
            iconChangePending_ = true;
            checkHost();
        });
    });
}

void StatusNotifierItem::checkHost() {
    if (!watcherPresent_ || !nameOwned_) return;
    const int attempt = registration_;
    QDBusMessage call = QDBusMessage::createMethodCall(
        watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    whenAnswered(call, [this, attempt](const QDBusMessage& reply) {
        if (attempt != registration_) return;
        // Only a watcher that says so has no host; one that cannot tell is trusted to have one.
        const bool noHost = answered(reply) && !reply.arguments().first().value<QDBusVariant>().variant().toBool();
        setShown(!noHost);
        if (noHost) {
            // Most watchers announce the host when it comes; registering again covers one that
            // does not.
            retryLater("no host");
        } else if (!retryTimer_->isActive()) {
            // A retry already due means the host dropped the item while this answer was on its
            // way: the answer neither cancels the retry nor counts as a registration that held.
            settleTimer_->start(retries_.settleTime());
        }
    });
}

void StatusNotifierItem::hostRegistered() { registerWithWatcher(); }

// A host that fails while taking the item drops it and says so (GNOME's extension does when the
// item appears while it scans the bus at its start); the item then registers again, waiting longer
// each time the host drops it soon after taking it.
void StatusNotifierItem::itemUnregistered(const QString& service) {
    // Watchers name an item registered by its path "<unique name>/<path>"; GNOME's "<unique name>@<path>".
    const bool ours = service == serviceName_ || service == bus_.baseService() + itemPath ||
                      service.startsWith(bus_.baseService() + QLatin1Char('@'));
    if (!ours || !watcherPresent_ || !nameOwned_) return;
    retryLater("dropped");
}

void StatusNotifierItem::retryLater(const char* why) {
    settleTimer_->stop();
    if (retryTimer_->isActive()) return;
    const auto wait = retries_.next();
    qCDebug(trayLog) << "registering the item again in" << wait.count() << "ms:" << why;
    retryTimer_->start(wait);
}

void StatusNotifierItem::setShown(bool shown) {
    if (answered_ && shown == shown_) return;
    answered_ = true;
    shown_ = shown;
    emit shownChanged(shown);
}

void StatusNotifierItem::applyProfile(const HostProfile& profile) {
    if (profile == profile_) return;
    profile_ = profile;
    republish();
    menu_->setMenu(exportedMenu());
    emit newLabel(label(), label());
    emit hostChanged();
}

PanelShade StatusNotifierItem::panelShade() const {
    return profile_.panelShade != PanelShade::unknown ? profile_.panelShade : colorScheme_->shade();
}

void StatusNotifierItem::setPictures(const ScaledPicture& wide, const ScaledPicture& square) {
    wide_ = wide;
    square_ = square;
    republish();
}

void StatusNotifierItem::setToolTip(const StatusToolTip& tip) {
    if (tip == toolTip_) return;
    toolTip_ = tip;
    announceToolTip();
}

void StatusNotifierItem::announceToolTip() {
    const sni::ToolTip tip = toolTip();
    std::pair<QString, QString> published{tip.title, tip.description};
    if (published == publishedToolTip_) return;
    publishedToolTip_ = std::move(published);
    emit newToolTip();
}

void StatusNotifierItem::setMenu(const StatusMenu& menu) {
    programMenu_ = menu;
    menu_->setMenu(exportedMenu());
}

void StatusNotifierItem::setLabel(const QString& text) {
    if (text == label_) return;
    label_ = text;
    if (profile_.showsLabel) emit newLabel(label(), label());
}

StatusMenu StatusNotifierItem::exportedMenu() const {
    if (!profile_.menuOnLeftClick) return programMenu_;
    StatusMenu menu{StatusMenuEntry{popoverEntryId, QCoreApplication::translate("Tray", popoverEntryLabel)},
                    StatusMenuEntry{popoverSeparatorId, QString(), true}};
    menu << programMenu_;
    return menu;
}

sni::ToolTip StatusNotifierItem::toolTip() const {
    // Where the picture or the label shows the figures, the tooltip need not. The hosts draw the
    // title above the text, so the text does not name the program again.
    const bool withFigures =
        profile_.showsToolTip && !profile_.drawsWidePicture && !profile_.showsLabel && !toolTip_.figures.isEmpty();
    return sni::ToolTip{QString(),
                        {},
                        toolTip_.title,
                        withFigures ? toolTip_.text + QLatin1Char('\n') + toolTip_.figures : toolTip_.text};
}

void StatusNotifierItem::republish() {
    // No path in IconName: a host that prefers names would load the file and squeeze it, or fail.
    // Hosts refetch on every signal, and some stumble over signals while they set the item up:
    // only a real change is announced.
    QList<sni::IconPixmap> pixmaps = pixmapsOf(profile_.drawsWidePicture ? wide_ : square_);
    iconName_.clear();
    if (pixmaps != iconPixmaps_) {
        iconPixmaps_ = std::move(pixmaps);
        announceIcon();
    }
    announceToolTip();
}

void StatusNotifierItem::announceIcon() {
    if (iconSignalTimer_->isActive()) {
        iconChangePending_ = true;
        return;
    }
    emit newIcon();
    iconSignalTimer_->start();
}

void StatusNotifierItem::handleActivate(int x, int y) {
    emit activated(x == 0 && y == 0 ? QPoint() : logicalFromDevicePixels(QPoint(x, y)));
}

void StatusNotifierItem::handleContextMenu(int x, int y) {
    emit contextMenuRequested(x == 0 && y == 0 ? QPoint() : logicalFromDevicePixels(QPoint(x, y)));
}

}  // namespace halvorn
