#pragma once

#include <QObject>
#include <QRect>

#include "capsule/ScreenGeometry.h"

namespace halvorn {

// The screens' usable areas in the capsule's coordinates (origin at the primary screen's
// lower-left corner, y up), and the conversion of window frames to and from the toolkit's global
// coordinates (origin top-left, y down). Conversions happen here and nowhere else.
class Screens : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual ScreenArrangement arrangement() const = 0;
    virtual QRect toGlobal(const ScreenRect& rect) const = 0;
    virtual ScreenRect fromGlobal(const QRect& rect) const = 0;

signals:
    // A screen came or went, or a screen's size or usable area changed.
    void changed();
};

}  // namespace halvorn
