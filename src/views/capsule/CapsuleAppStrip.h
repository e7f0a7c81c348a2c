#pragma once

#include <vector>

#include <QWidget>

#include "RunningAppItem.h"

namespace halvorn {

class CapsuleAppButton;

// The capsule's application buttons in list order, `spacing` apart (fractions allowed, so each
// button is placed at its rounded position); `clicked` names the item whose button was clicked.
class CapsuleAppStrip : public QWidget {
    Q_OBJECT

public:
    CapsuleAppStrip(const std::vector<RunningAppItem>& items, double side, double spacing, QWidget* parent = nullptr);

    const std::vector<CapsuleAppButton*>& buttons() const { return buttons_; }
    QSize sizeHint() const override;

signals:
    void clicked(const RunningAppItem& item);

private:
    std::vector<CapsuleAppButton*> buttons_;
    double side_;
    double spacing_;
};

}  // namespace halvorn
