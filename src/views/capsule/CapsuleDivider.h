#pragma once

#include <QWidget>

namespace halvorn {

// A one-point vertical rule, 14 high, in the text colour at opacity 0.22.
class CapsuleDivider : public QWidget {
    Q_OBJECT

public:
    static constexpr double opacity = 0.22;

    explicit CapsuleDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace halvorn
