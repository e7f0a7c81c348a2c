/*
 * Places one CapsuleAppButton per item in a row by absolute positions rather than a layout. Each
 * button's click is forwarded as `clicked` with that button's item.
 */
#include "capsule/CapsuleAppStrip.h"

#include <cmath>

#include "capsule/CapsuleAppButton.h"

namespace halvorn {

CapsuleAppStrip::CapsuleAppStrip(const std::vector<RunningAppItem>& items, double side, double spacing, QWidget* parent)
    : QWidget(parent), side_(side), spacing_(spacing) {
    const int top = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        auto* button = new CapsuleAppButton(items[i], side, this);
        // With side 18 and spacing 5.5, the x positions are 0, 24 (23.5 rounded) and 47.
        button->move(static_cast<int>(std::lround(static_cast<double>(i) * (side + spacing))), top);
        connect(button, &QAbstractButton::clicked, this, [this, button] { emit clicked(button->item()); });
        buttons_.push_back(button);
    }
    setFixedSize(sizeHint());
}

QSize CapsuleAppStrip::sizeHint() const {
    const auto n = static_cast<double>(buttons_.size());
    // The width is n sides plus n - 1 gaps: three 18-point buttons 5.5 apart give 65, and no
    // buttons give zero width.
    const double width = n > 0 ? n * side_ + (n - 1) * spacing_ : 0;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(side_))};
}

}  // namespace halvorn
