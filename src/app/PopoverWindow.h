#pragma once

#include <memory>

#include <QImage>
#include <QPoint>
#include <QWidget>

#include "CompositorProbe.h"
#include "components/WindowShadow.h"
#include "popover/StatusPopoverView.h"

namespace halvorn {

class AppStateStore;

// The popover: a frameless popup of 352 x 488 that closes on a click elsewhere, placed under the
// tray item and always kept on screen (on Wayland: a window the compositor places, closed when
// it loses the focus). Its edge is a hairline; where a compositing manager blends it (X11), the
// corners are rounded and a soft shadow falls into a clear margin round the content, which the
// window adds to its size: the content keeps its size and lands where it would without one.
class PopoverWindow final : public QWidget {
    Q_OBJECT

public:
    // On the desktop's compositor.
    explicit PopoverWindow(AppStateStore& store);
    PopoverWindow(AppStateStore& store, std::unique_ptr<CompositorProbe> compositor);
    ~PopoverWindow() override;

    // Opens with the content's top edge centred under `anchor` (global coordinates).
    void showBelow(QPoint anchor);
    StatusPopoverView* content() const { return content_; }
    // Where the content sits in the window: all of it without a compositor.
    QRect contentRect() const;
    // Blended, rounded and shadowed, as it was last shown.
    bool isComposited() const { return composited_; }

    static constexpr int width = StatusPopoverView::popoverWidth;
    static constexpr int height = StatusPopoverView::popoverHeight;
    static constexpr double cornerRadius = 12;
    static constexpr WindowShadow shadow{.blur = 16, .offsetY = 5, .opacity = 0.42};

    // Where a popup of `size` goes for `anchor` on a screen whose usable area is `available`:
    // centred under the anchor, flipped above it when there is no room below, clamped inside.
    static QPoint placement(QPoint anchor, QSize size, QRect available);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Esc closes it, also where it is an ordinary window rather than a popup.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Sets the window up for a compositor or none. The visual is chosen when the native window is
    // made, so a change drops the hidden window's native one and the next showing makes another.
    void applyFrame(bool composited);

    std::unique_ptr<CompositorProbe> compositor_;
    StatusPopoverView* content_ = nullptr;
    bool closesOnDeactivation_ = false;
    bool composited_ = false;
    QImage shadowImage_;
};

}  // namespace halvorn
