#pragma once

#include <QAbstractButton>

namespace halvorn {

// A switch-style toggle without a label: a capsule track in the accent colour while on, with a
// white knob at the end it points to. A click flips it and reports through `toggled`.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT

public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {38, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace halvorn
