#pragma once

#include <QAbstractButton>

#include "RunningAppItem.h"

namespace halvorn {

// One application in the popover's strip: its icon on a rounded tile (accent-tinted and outlined
// when it is the active one) and its name underneath. Clicking it switches to the application.
class RunningAppTile : public QAbstractButton {
    Q_OBJECT

public:
    explicit RunningAppTile(RunningAppItem item, QWidget* parent = nullptr);

    const RunningAppItem& item() const { return item_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RunningAppItem item_;
};

}  // namespace halvorn
