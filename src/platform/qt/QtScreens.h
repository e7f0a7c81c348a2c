#pragma once

#include "Screens.h"

class QScreen;

namespace halvorn {

// The screens as the toolkit knows them: QGuiApplication's screen list (the primary screen is
// the main one) with each screen's available geometry as its usable area.
class QtScreens final : public Screens {
    Q_OBJECT

public:
    explicit QtScreens(QObject* parent = nullptr);

    ScreenArrangement arrangement() const override;
    QRect toGlobal(const ScreenRect& rect) const override;
    ScreenRect fromGlobal(const QRect& rect) const override;

private:
    void watch(QScreen* screen);
};

}  // namespace halvorn
