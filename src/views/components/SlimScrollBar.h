#pragma once

class QAbstractScrollArea;

namespace halvorn {

// Gives `area` slim scroll bars without arrow buttons: a clear track and a rounded handle in the
// text colour, faint until the pointer is over it. Their colours follow the area's palette, light
// or dark, also when it changes later.
void makeSlimScrollBars(QAbstractScrollArea& area);

}  // namespace halvorn
