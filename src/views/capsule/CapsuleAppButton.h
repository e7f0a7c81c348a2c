#pragma once

#include <QAbstractButton>

#include "RunningAppItem.h"

namespace halvorn {

// One running application in the capsule: its icon fitted into a square of the icon size, fully
// opaque for the active application and dimmed otherwise, with the name as its tooltip.
class CapsuleAppButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr double activeOpacity = 1.0;
    static constexpr double inactiveOpacity = 0.78;

    CapsuleAppButton(RunningAppItem item, double side, QWidget* parent = nullptr);

    const RunningAppItem& item() const { return item_; }
    double iconOpacity() const { return item_.isActive ? activeOpacity : inactiveOpacity; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RunningAppItem item_;
    double side_;
};

}  // namespace halvorn
