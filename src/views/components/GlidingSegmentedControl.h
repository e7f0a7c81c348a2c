#pragma once

#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

#include "CoreText.h"
#include "QtText.h"
#include "model/SettingsEnums.h"

namespace halvorn {

// A segmented picker with one light capsule that glides from the old choice to the new one.
// Items are given by their labels; the caller maps indices to its values. A tap selects (and
// reports) the tapped segment, also when it is already selected; setCurrentIndex from outside
// moves the capsule the same way, without reporting. With `noSelection` (the state before the
// first choice, or a value none of the items stands for) no segment has the capsule. From the
// keyboard, Tab stops on it and the arrow keys (Home, End) choose a neighbour as a tap would.
class GlidingSegmentedControl : public QWidget {
    Q_OBJECT

public:
    static constexpr int glideMilliseconds = 180;
    static constexpr int noSelection = -1;

    explicit GlidingSegmentedControl(QWidget* parent = nullptr);

    void setItems(const QStringList& labels);
    const QStringList& items() const { return labels_; }

    int currentIndex() const { return currentIndex_; }
    // An index outside the items, other than `noSelection`, is ignored.
    void setCurrentIndex(int index);
    // What a tap on `index` (an item's index) does: glide there and report it.
    void choose(int index);

    // Where the capsule is now, in segments from the first (fractional while it glides).
    double highlightPosition() const { return highlightPosition_; }
    // The segment rectangles, left to right.
    QRectF segmentRect(int index) const;
    QRectF highlightRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A tap chose `index` (it may be the one already selected).
    void activated(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void glideTo(int index);
    int segmentAt(const QPointF& point) const;

    QStringList labels_;
    int currentIndex_ = noSelection;
    double highlightPosition_ = 0;
    QVariantAnimation glide_;
};

// A control named `name` offering every case of the settings enumeration `E`, by its display name.
template <typename E>
GlidingSegmentedControl* enumControl(const char* name) {
    auto* control = new GlidingSegmentedControl;
    control->setObjectName(QString::fromLatin1(name));
    QStringList labels;
    for (E value : allCases<E>()) labels << coreText(displayName(value));
    control->setItems(labels);
    return control;
}

}  // namespace halvorn
