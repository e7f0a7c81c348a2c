#pragma once

#include <QWidget>

namespace halvorn {

// A translucent rounded panel with a thin light border, the backdrop of each card.
class GlassCard : public QWidget {
    Q_OBJECT

public:
    GlassCard(double cornerRadius, double fillOpacity, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double cornerRadius_;
    double fillOpacity_;
};

}  // namespace halvorn
