#include "StatusBarController.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "CoreText.h"
#include "PlatformFactory.h"
#include "PopoverWindow.h"
#include "output/StatusLine.h"
#include "statusimage/CompositeStatusImage.h"

namespace halvorn {

namespace {

// A click on the tray item first closes the open popup (a click outside it), then reaches the
// item; a click that arrives this soon after is the same click and must not reopen it.
constexpr qint64 sameClickMilliseconds = 300;

// The scales hosts ask for: the screen's own pixels and twice as many for scaled screens.
constexpr double pictureScales[] = {1, 2};

// The main icon alone, centred on a square canvas: what square tray cells can show.
ScaledPicture squarePicture(const StatusBarController::Renderer& render, const StatusImageInputs& inputs,
                            const QPalette& palette) {
    StatusImageInputs iconOnly = inputs;
    // With the main icon off the square still needs a picture: the ring, whatever style is set.
    if (!inputs.showMainIcon) iconOnly.mainIconStyle = MainIconStyle::quotaRing;
    iconOnly.showMainIcon = true;
    iconOnly.showQuotaInBar = false;
    iconOnly.showResourcesInBar = false;
    iconOnly.apps = {};
    ScaledPicture squares;
    for (const QImage& icon : render(iconOnly, palette)) {
        const int side = std::max(icon.width(), icon.height());
        QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
        square.fill(Qt::transparent);
        square.setDevicePixelRatio(icon.devicePixelRatio());
        QPainter painter(&square);
        painter.drawImage(QPointF((side - icon.width()) / 2.0 / icon.devicePixelRatio(),
                                  (side - icon.height()) / 2.0 / icon.devicePixelRatio()),
                          icon);
        squares << square;
    }
    return squares;
}

}  // namespace

StatusBarController::StatusBarController(ItemFactory makeItem, Renderer render, QObject* parent)
    : QObject(parent), makeItem_(std::move(makeItem)), render_(std::move(render)) {
    if (!render_) {
        render_ = [](const StatusImageInputs& inputs, const QPalette& palette) {
            ScaledPicture picture;
            for (const double scale : pictureScales) picture << renderCompositeStatusImage(inputs, palette, scale);
            return picture;
        };
    }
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
    // Only a press outside the popover both closes it and may reach the item as the same click;
    // after Escape or an entry of the host's menu a click on the item opens it again at once.
    if (popover_ && watched == popover_.get()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* press = static_cast<QMouseEvent*>(event);
            closingByOutsideClick_ = !popover_->contentRect().contains(press->position().toPoint());
        } else if (event->type() == QEvent::Hide) {
            if (closingByOutsideClick_) {
                popoverClosedAt_.start();
            } else {
                popoverClosedAt_.invalidate();
            }
            closingByOutsideClick_ = false;
        }
    }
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
            statusItem_->setToolTip(toolTip({}));
            connect(statusItem_.get(), &StatusItem::activated, this,
                    [this](QPoint position) { handleStatusBarClick(false, position); });
            connect(statusItem_.get(), &StatusItem::contextMenuRequested, this,
                    [this](QPoint position) { handleStatusBarClick(true, position); });
            connect(statusItem_.get(), &StatusItem::menuEntryChosen, this, &StatusBarController::runMenuEntry);
            connect(statusItem_.get(), &StatusItem::hostChanged, this, [this] {
                lastFingerprint_.reset();
                updateStatusItemAppearance();
            });
            lastFingerprint_.reset();
        }
        statusItem_->setMenu(statusMenu());
        updateStatusItemAppearance();
    } else {
        teardownStatusItem();
    }
}

void StatusBarController::updateStatusItemAppearance() {
    if (!store_ || !statusItem_) return;
    const QuotaSettings& settings = store_->settings();
    const DisplayFigures figures = DisplayFigures::of(store_->snapshot(), store_->systemMetrics());
    StatusImageInputs inputs = StatusImageInputs::from(settings, figures, store_->applications().visibleBarApps());
    const QPalette palette = panelPalette();
    const QColor textColor = palette.color(QPalette::WindowText);
    // The label and the tooltip say what `--status` says; the tooltip shows figures the picture
    // does not (the time to the limit, the burn rate), so it follows every published snapshot.
    // The item announces only a real change.
    statusItem_->setToolTip(toolTip(figures));
    statusItem_->setLabel(labelText(settings, figures));
    if (lastFingerprint_ == inputs && lastTextColor_ == textColor) return;
    const ScaledPicture wide = render_(inputs, palette);
    statusItem_->setPictures(wide, squarePicture(render_, inputs, palette));
    lastFingerprint_ = std::move(inputs);
    lastTextColor_ = textColor;
}

void StatusBarController::teardownStatusItem() {
    closePopover();
    statusItem_.reset();
    lastFingerprint_.reset();
}

PopoverWindow* StatusBarController::ensurePopover() {
    if (!store_) return nullptr;
    if (!popover_) {
        // Its events reach eventFilter() through the application-wide filter.
        popover_ = std::make_unique<PopoverWindow>(*store_);
        connect(popover_->content(), &StatusPopoverView::openManagerRequested, this,
                &StatusBarController::openManagerRequested);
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
    store_->applications().refreshRunningApps();
    const QRect cell = statusItem_ ? statusItem_->geometryHint() : QRect();
    QPoint anchor = position;
    if (anchor.isNull()) anchor = cell.isValid() ? QPoint(cell.center().x(), cell.bottom()) : QCursor::pos();
    popover->showBelow(anchor);
}

StatusMenu StatusBarController::statusMenu() const {
    const bool hudShown = store_ && store_->settings().showFloatingHUD;
    return {
        {openManagerEntry, QCoreApplication::translate("Tray", "打开 Halvorn 控制台…")},
        {toggleCapsuleEntry, hudShown ? QCoreApplication::translate("Tray", "隐藏桌面悬浮胶囊")
                                      : QCoreApplication::translate("Tray", "显示桌面悬浮胶囊")},
        {separatorEntry, QString(), true},
        {disableEntry, QCoreApplication::translate("Tray", "停用状态栏并恢复原状")},
        {quitEntry, QCoreApplication::translate("Tray", "退出 Halvorn"), false, true,
         QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
}

void StatusBarController::runMenuEntry(int id) {
    switch (id) {
        case openManagerEntry: menuOpenManager(); break;
        case toggleCapsuleEntry: menuToggleCapsule(); break;
        case disableEntry: menuDisableAndRestore(); break;
        case quitEntry: menuQuitApp(); break;
        default: break;
    }
}

void StatusBarController::showContextMenu(QPoint position) {
    if (!store_ || !statusItem_) return;
    menu_ = std::make_unique<QMenu>();
    menu_->setObjectName(QStringLiteral("HalvornStatusMenu"));
    for (const StatusMenuEntry& entry : statusMenu()) {
        if (entry.isSeparator) {
            menu_->addSeparator();
            continue;
        }
        QAction* action = menu_->addAction(entry.label, this, [this, id = entry.id] { runMenuEntry(id); });
        action->setEnabled(entry.enabled);
        action->setShortcut(entry.shortcut);
    }
    menu_->popup(position.isNull() ? QCursor::pos() : position);
}

QPalette StatusBarController::panelPalette() const {
    QPalette palette = QGuiApplication::palette();
    const PanelTextColor choice = store_ ? store_->settingsStore().panelTextColor() : PanelTextColor::automatic;
    const PanelShade shade = statusItem_ ? statusItem_->panelShade() : PanelShade::unknown;
    const bool light =
        choice == PanelTextColor::light || (choice == PanelTextColor::automatic && shade == PanelShade::dark);
    const bool dark =
        choice == PanelTextColor::dark || (choice == PanelTextColor::automatic && shade == PanelShade::light);
    // The window colour goes with the text, so the picture's fainter tones follow a dark or light bar.
    if (light) {
        palette.setColor(QPalette::WindowText, QColor(0xf2, 0xf2, 0xf2));
        palette.setColor(QPalette::Window, QColor(0x24, 0x24, 0x24));
    } else if (dark) {
        palette.setColor(QPalette::WindowText, QColor(0x1e, 0x1e, 0x1e));
        palette.setColor(QPalette::Window, QColor(0xf0, 0xf0, 0xf0));
    }
    return palette;
}

QString StatusBarController::labelText(const QuotaSettings& settings, const DisplayFigures& figures) {
    return QString::fromStdString(StatusLine::text(figures, settings, StatusLine::Placement::besidePicture));
}

StatusToolTip StatusBarController::toolTip(const std::optional<DisplayFigures>& figures) {
    return {QString::fromUtf8(toolTipTitle), QCoreApplication::translate("Tray", toolTipHint),
            figures ? QString::fromStdString(StatusLine::tooltip(*figures, translatedCoreText)) : QString()};
}

void StatusBarController::menuOpenManager() {
    closePopover();
    emit openManagerRequested();
}

void StatusBarController::menuToggleCapsule() {
    if (!store_) return;
    store_->settingsStore().updateSettings([&](QuotaSettings& s) { s.showFloatingHUD = !s.showFloatingHUD; });
}

void StatusBarController::menuDisableAndRestore() {
    closePopover();
    if (store_) store_->settingsStore().disableAllAndRestoreSystemState();
}

void StatusBarController::menuQuitApp() { QCoreApplication::quit(); }

}  // namespace halvorn
