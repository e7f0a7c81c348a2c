#pragma once

#include <string>

#include <QAbstractButton>

namespace halvorn {

// One symbol of the appearance tab's grid: the glyph centred in a 34 x 34 rounded box, tinted
// and outlined in the accent colour while it is the chosen one.
class SymbolCell : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int side = 34;

    explicit SymbolCell(std::string symbol, QWidget* parent = nullptr);

    const std::string& symbol() const { return symbol_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    bool selected_ = false;
};

}  // namespace halvorn
