#pragma once

#include <QSlider>

namespace halvorn {

// A horizontal slider over 1...250 million tokens in steps of one million. It is fine-grained
// inside, so a value between steps (a stored 1.5 M) is shown where it lies; a move by the user
// snaps to the nearest whole million and reports it once per step reached.
class BudgetSlider : public QSlider {
    Q_OBJECT

public:
    explicit BudgetSlider(QWidget* parent = nullptr);

    // Shows `millions` without reporting it.
    void setMillions(double millions);
    double millions() const;

signals:
    void millionsChosen(double millions);

private:
    static constexpr int ticksPerMillion = 1000;
    double lastReported_ = 0;
};

}  // namespace halvorn
