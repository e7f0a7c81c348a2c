#pragma once

#include <QWidget>

namespace halvorn {

// A one-point horizontal rule in the text colour at a low opacity.
class HairlineDivider : public QWidget {
    Q_OBJECT

public:
    explicit HairlineDivider(double opacity, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double opacity_;
};

}  // namespace halvorn
