#pragma once

#include <QPoint>
#include <QWidget>

namespace halvorn {

class AppStateStore;
class CapsuleView;
class CapsuleWindowSupport;

// The capsule's window: frameless, above other windows, never takes the focus nor activates the
// program when clicked, and moves when dragged by its background. Where a compositor blends it
// (`translucent`, decided once, when the window is made: it picks the window's visual) the glass
// is see-through with an antialiased edge and a shadow in the clear margin, which lets clicks
// through; otherwise the window is cut to the capsule's shape and painted opaque, since an
// unblended translucent pixel shows black.
class CapsuleWindow final : public QWidget {
    Q_OBJECT

public:
    // Translucent when `support` reports a compositor. Where the program may place windows the
    // window moves itself during a drag; otherwise the compositor is asked to move it.
    CapsuleWindow(AppStateStore& store, CapsuleWindowSupport& support);

    CapsuleView* content() const { return content_; }
    bool translucent() const { return translucent_; }
    // From the press on the background until its release, when the window follows the pointer.
    bool isDragging() const { return dragging_; }
    // Lays out the content for the window's size and cuts the window to the capsule (or, when
    // translucent, limits its clicks to it). Called before the window is first shown: a compositor
    // that sees it mapped unshaped may keep showing its full rectangle.
    void prepareShape();

signals:
    // The window's position changed: by the program, by a drag, or as the window manager reports
    // a move it made or confirms one asked of it.
    void moved();
    // A drag the window followed itself ended, with the top-left corner of the window's contents
    // (in the toolkit's global coordinates) where the drag last put it.
    void dragFinished(QPoint topLeft);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateShape();

    CapsuleWindowSupport& support_;
    CapsuleView* content_ = nullptr;
    bool translucent_;
    bool followPointer_;
    bool dragging_ = false;
    QPoint dragOffset_;   // from the window's top-left corner to the pointer
    QPoint dragTopLeft_;  // where the drag last put the window's frame
};

}  // namespace halvorn
