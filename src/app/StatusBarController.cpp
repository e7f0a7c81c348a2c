#include "StatusBarController.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QPainter>

#include "PlatformFactory.h"
#include "PopoverWindow.h"
#include "model/StatusFigures.h"
#include "statusimage/CompositeStatusImage.h"

namespace halvorn {

namespace {

// A click on the tray item first closes the open popup (a click outside it), then reaches the
// item; a click that arrives this soon after is the same click and must not reopen it.
constexpr qint64 sameClickMilliseconds = 300;

// The main icon alone, centred on a square canvas: what square tray cells can show.
QImage squarePicture(const StatusBarController::Renderer& render, const StatusImageInputs& inputs) {
    StatusImageInputs iconOnly = inputs;
    iconOnly.showMainIcon = true;
    iconOnly.showQuotaInBar = false;
    iconOnly.showResourcesInBar = false;
    iconOnly.apps = {};
    const QImage icon = render(iconOnly);
    const int side = std::max(icon.width(), icon.height());
    QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    square.setDevicePixelRatio(icon.devicePixelRatio());
    QPainter painter(&square);
    painter.drawImage(QPointF((side - icon.width()) / 2.0 / icon.devicePixelRatio(),
                              (side - icon.height()) / 2.0 / icon.devicePixelRatio()),
                      icon);
    return square;
}

QString figuresText(const QuotaSnapshot& snapshot, const SystemMetrics& metrics) {
    return QString::fromStdString(StatusFigures::formatQuotaText(snapshot, QuotaBarFormat::both) + " · " +
                                  StatusFigures::inlineResourceLine(metrics));
}

}  // namespace

StatusBarController::StatusBarController(ItemFactory makeItem, Renderer render, QObject* parent)
    : QObject(parent), makeItem_(std::move(makeItem)), render_(std::move(render)) {
    if (!render_) render_ = [](const StatusImageInputs& inputs) { return renderCompositeStatusImage(inputs); };
    // Label colours are resolved when the picture is drawn: a new palette needs a new picture.
    if (qApp) qApp->installEventFilter(this);
    // The shared controller is a child of the application and would otherwise delete its windows
    // and tray icon only after the application object is gone, which crashes on every quit.
    if (qApp) {
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
            teardownStatusItem();
            menu_.reset();
            popover_.reset();
        });
    }
}

StatusBarController::~StatusBarController() = default;

StatusBarController& StatusBarController::shared() {
    static StatusBarController* const controller =
        new StatusBarController([] { return platform::makeStatusItem(); }, {}, qApp);
    return *controller;
}

bool StatusBarController::eventFilter(QObject* watched, QEvent* event) {
    if (popover_ && watched == popover_.get() && event->type() == QEvent::Hide) popoverClosedAt_.start();
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && statusItem_) {
        lastFingerprint_.reset();
        updateStatusItemAppearance();
    }
    return QObject::eventFilter(watched, event);
}

void StatusBarController::attach(AppStateStore& store) {
    store_ = &store;
    sync();
}

void StatusBarController::sync() {
    if (!store_) return;
    if (store_->settings().isStatusBarEnabled) {
        if (!statusItem_) {
            statusItem_ = makeItem_();
            if (!statusItem_) return;
            statusItem_->setToolTip(QString::fromUtf8(toolTipText), {});
            connect(statusItem_.get(), &StatusItem::activated, this,
                    [this](QPoint position) { handleStatusBarClick(false, position); });
            connect(statusItem_.get(), &StatusItem::contextMenuRequested, this,
                    [this](QPoint position) { handleStatusBarClick(true, position); });
            lastFingerprint_.reset();
        }
        updateStatusItemAppearance();
    } else {
        teardownStatusItem();
    }
}

void StatusBarController::updateStatusItemAppearance() {
    if (!store_ || !statusItem_) return;
    const QuotaSettings& settings = store_->settings();
    const QuotaSnapshot& snapshot = store_->snapshot();
    const SystemMetrics& metrics = store_->systemMetrics();
    StatusImageInputs inputs = StatusImageInputs::from(settings, snapshot, metrics, store_->visibleBarApps());
    if (lastFingerprint_ == inputs) return;
    statusItem_->setPictures(render_(inputs), squarePicture(render_, inputs));
    lastFingerprint_ = std::move(inputs);
    statusItem_->setToolTip(QString::fromUtf8(toolTipText), figuresText(snapshot, metrics));
}

void StatusBarController::teardownStatusItem() {
    closePopover();
    statusItem_.reset();
    lastFingerprint_.reset();
}

PopoverWindow* StatusBarController::ensurePopover() {
    if (!store_) return nullptr;
    if (!popover_) {
        popover_ = std::make_unique<PopoverWindow>(*store_);
        popover_->installEventFilter(this);
    }
    return popover_.get();
}

void StatusBarController::closePopover() {
    if (popover_ && popover_->isVisible()) popover_->close();
}

void StatusBarController::handleStatusBarClick(bool rightClick, QPoint position) {
    if (!store_) return;
    if (rightClick) {
        showContextMenu(position);
        return;
    }
    PopoverWindow* popover = ensurePopover();
    if (!popover) return;
    if (popover->isVisible()) {
        popover->close();
        return;
    }
    if (popoverClosedAt_.isValid() && popoverClosedAt_.elapsed() < sameClickMilliseconds) return;
    store_->refreshRunningApps();
    const QRect cell = statusItem_ ? statusItem_->geometryHint() : QRect();
    QPoint anchor = position;
    if (anchor.isNull()) anchor = cell.isValid() ? QPoint(cell.center().x(), cell.bottom()) : QCursor::pos();
    popover->showBelow(anchor);
}

void StatusBarController::showContextMenu(QPoint position) {
    if (!store_ || !statusItem_) return;
    menu_ = std::make_unique<QMenu>();
    menu_->setObjectName(QStringLiteral("HalvornStatusMenu"));
    menu_->addAction(QStringLiteral("打开 Halvorn 控制台…"), this, &StatusBarController::menuOpenManager);
    menu_->addAction(
        store_->settings().showFloatingHUD ? QStringLiteral("隐藏桌面悬浮胶囊") : QStringLiteral("显示桌面悬浮胶囊"),
        this, &StatusBarController::menuToggleHUD);
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("停用状态栏并恢复原状"), this, &StatusBarController::menuDisableAndRestore);
    QAction* quit = menu_->addAction(QStringLiteral("退出 Halvorn"), this, &StatusBarController::menuQuitApp);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    menu_->popup(position.isNull() ? QCursor::pos() : position);
}

void StatusBarController::menuOpenManager() {
    closePopover();
    if (store_ && store_->onOpenManagerRequested) store_->onOpenManagerRequested();
}

void StatusBarController::menuToggleHUD() {
    if (!store_) return;
    QuotaSettings next = store_->settings();
    next.showFloatingHUD = !next.showFloatingHUD;
    store_->setSettings(next);
}

void StatusBarController::menuDisableAndRestore() {
    closePopover();
    if (store_) store_->disableAllAndRestoreSystemState();
}

void StatusBarController::menuQuitApp() { QCoreApplication::quit(); }

}  // namespace halvorn
