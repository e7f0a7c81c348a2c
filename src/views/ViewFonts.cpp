#include "ViewFonts.h"

#include <QGuiApplication>
#include <QPaintDevice>

namespace halvorn {

namespace {

QFont::Weight qtWeight(FontWeight weight) {
    switch (weight) {
        case FontWeight::regular: return QFont::Normal;
        case FontWeight::medium: return QFont::Medium;
        case FontWeight::semibold: return QFont::DemiBold;
        case FontWeight::bold: return QFont::Bold;
    }
    return QFont::Normal;
}

}  // namespace

QFont systemFont(double size, FontWeight weight, const QPaintDevice* device) {
    // The desktop's general face as the application holds it: the platform theme's, unless the
    // application chose another.
    QFont font = QGuiApplication::font();
    const double dpi = device ? device->logicalDpiY() : 72.0;
    font.setPointSizeF(size * 72.0 / (dpi > 0 ? dpi : 72.0));
    font.setWeight(qtWeight(weight));
    font.setStyleStrategy(QFont::PreferAntialias);
    // Fractional sizes and positions must measure the same as they draw.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

}  // namespace halvorn
