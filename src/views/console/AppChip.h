#pragma once

#include <QAbstractButton>

#include "RunningAppItem.h"

namespace halvorn {

// One running application in the console's strip: its icon (18 x 18) and name on a capsule,
// accent-tinted when it is the active one. Clicking it brings the application to the front.
class AppChip : public QAbstractButton {
    Q_OBJECT

public:
    explicit AppChip(RunningAppItem item, QWidget* parent = nullptr);

    const RunningAppItem& item() const { return item_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RunningAppItem item_;
};

}  // namespace halvorn
