#pragma once

#include <QPoint>
#include <QWidget>

namespace halvorn {

class AppStateStore;
class FloatingHUDView;

// The capsule's window: frameless, above other windows, never takes the focus nor activates the
// program when clicked, and moves when dragged by its background. It is cut to the capsule's
// shape; with `translucent` (a compositor blends it) the glass is see-through, otherwise opaque,
// since an unblended translucent pixel shows black.
class FloatingHUDPanel final : public QWidget {
    Q_OBJECT

public:
    FloatingHUDPanel(AppStateStore& store, bool translucent);

    FloatingHUDView* content() const { return content_; }
    bool translucent() const { return translucent_; }

signals:
    // The window's position changed, by a drag or by the program.
    void moved();

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateShape();

    FloatingHUDView* content_ = nullptr;
    bool translucent_;
    bool dragging_ = false;
    QPoint dragOffset_;  // from the window's top-left corner to the pointer
};

}  // namespace halvorn
