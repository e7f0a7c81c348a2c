#pragma once

#include <QPoint>
#include <QWidget>

#include "popover/StatusPopoverView.h"

namespace halvorn {

class AppStateStore;

// The popover: a frameless popup of 352 x 488 that closes on a click elsewhere, placed under the
// tray item and always kept on screen (on Wayland: a window the compositor places, closed when
// it loses the focus).
class PopoverWindow final : public QWidget {
    Q_OBJECT

public:
    explicit PopoverWindow(AppStateStore& store);

    // Opens with its top edge centred under `anchor` (global coordinates).
    void showBelow(QPoint anchor);
    StatusPopoverView* content() const { return content_; }

    static constexpr int width = StatusPopoverView::popoverWidth;
    static constexpr int height = StatusPopoverView::popoverHeight;

    // Where a popup of `size` goes for `anchor` on a screen whose usable area is `available`:
    // centred under the anchor, flipped above it when there is no room below, clamped inside.
    static QPoint placement(QPoint anchor, QSize size, QRect available);

protected:
    bool event(QEvent* event) override;
    // Esc closes it, also where it is an ordinary window rather than a popup.
    void keyPressEvent(QKeyEvent* event) override;

private:
    StatusPopoverView* content_ = nullptr;
    bool closesOnDeactivation_ = false;
};

}  // namespace halvorn
