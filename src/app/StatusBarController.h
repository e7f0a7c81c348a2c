#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPalette>
#include <QPointer>

#include "AppStateStore.h"
#include "StatusItem.h"
#include "statusimage/StatusImageInputs.h"

class QMenu;

namespace halvorn {

class PopoverWindow;

// Owns the tray item: creates and removes it as the settings ask, redraws its picture only when
// something visible changed, opens the popover on a left click and the quick menu on a right one.
class StatusBarController final : public QObject {
    Q_OBJECT

public:
    using ItemFactory = std::function<std::unique_ptr<StatusItem>()>;
    // Draws the composite with the texts in `palette`'s label colour, at every scale a host may
    // ask for.
    using Renderer = std::function<ScaledPicture(const StatusImageInputs&, const QPalette&)>;

    explicit StatusBarController(ItemFactory makeItem, Renderer render = {}, QObject* parent = nullptr);
    ~StatusBarController() override;

    // The process-wide controller with the desktop's tray item.
    static StatusBarController& shared();

    void attach(AppStateStore& store);
    void sync();

    // Left click (`position`: where the host wants the popup) and right click.
    void handleStatusBarClick(bool rightClick, QPoint position);
    void showContextMenu(QPoint position);

    void menuOpenManager();
    void menuToggleCapsule();
    void menuDisableAndRestore();
    void menuQuitApp();

    // The quick menu, the same whether we pop it up or the host draws it.
    enum MenuEntry { openManagerEntry = 1, toggleCapsuleEntry, separatorEntry, disableEntry, quitEntry };
    StatusMenu statusMenu() const;
    void runMenuEntry(int id);
    // The palette the picture is drawn with: the text colour choice applied to the bar's colour
    // as the host or the desktop tells it (automatic), or as the user chose.
    QPalette panelPalette() const;
    // What hosts that draw text beside the picture show: the `--status` line, e.g.
    // "73%·1.2M C 37% M 69%", and nothing when the bar shows neither the quota nor the resources.
    static QString labelText(const QuotaSettings& settings, const DisplayFigures& figures);
    // The item's tooltip: the program's name, how to use the item and, for hosts that show only
    // the square picture, the `--status` tooltip's figures.
    static StatusToolTip toolTip(const std::optional<DisplayFigures>& figures);

    StatusItem* statusItem() const { return statusItem_.get(); }
    PopoverWindow* popover() const { return popover_.get(); }
    QMenu* contextMenu() const { return menu_.get(); }
    // The inputs of the picture on show; absent right after the item is made or removed.
    const std::optional<StatusImageInputs>& lastFingerprint() const { return lastFingerprint_; }

    static constexpr const char* toolTipTitle = "Halvorn";
    static constexpr const char* toolTipHint = QT_TRANSLATE_NOOP("Tray", "左键查看状态，右键打开快捷菜单");

signals:
    // The menu's or the popover's console entry: the console is to come up.
    void openManagerRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateStatusItemAppearance();
    void teardownStatusItem();
    PopoverWindow* ensurePopover();
    void closePopover();

    ItemFactory makeItem_;
    Renderer render_;
    QPointer<AppStateStore> store_;
    std::unique_ptr<StatusItem> statusItem_;
    std::unique_ptr<PopoverWindow> popover_;
    std::unique_ptr<QMenu> menu_;
    std::optional<StatusImageInputs> lastFingerprint_;
    QColor lastTextColor_;           // the picture's text colour, which the inputs do not hold
    QElapsedTimer popoverClosedAt_;  // set when a press outside closed it
    bool closingByOutsideClick_ = false;
};

}  // namespace halvorn
