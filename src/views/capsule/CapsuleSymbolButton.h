#pragma once

#include <string>

#include <QAbstractButton>

#include "ViewFonts.h"

namespace halvorn {

// A named glyph in the secondary text colour, centred in a 20 x 20 frame, without button chrome.
class CapsuleSymbolButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int side = 20;

    CapsuleSymbolButton(std::string symbolName, double pointSize, FontWeight weight, QWidget* parent = nullptr);

    const std::string& symbolName() const { return symbolName_; }
    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbolName_;
    double pointSize_;
    FontWeight weight_;
};

}  // namespace halvorn
