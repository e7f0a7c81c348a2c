/*
 * Answers screen questions from QGuiApplication. The arrangement lists each screen's available
 * geometry, converted out of global coordinates, and gives the primary screen's index as the main
 * one. Conversions are measured against the primary screen's geometry, read afresh on each call,
 * so they follow a changed primary. The constructor turns every screen's geometry signals, and
 * screen additions, removals and primary changes, into the single changed signal.
 */
#include "qt/QtScreens.h"

#include <QGuiApplication>
#include <QScreen>

#include "ScreenCoordinates.h"

namespace halvorn {

namespace {

ScreenCoordinates coordinates() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    // With no primary screen the conversion is based on an empty rectangle.
    return ScreenCoordinates(primary ? primary->geometry() : QRect());
}

}  // namespace

QtScreens::QtScreens(QObject* parent) : Screens(parent) {
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    // The new screen is watched before changed is emitted, so a listener re-reading the
    // arrangement also hears that screen's later geometry changes.
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        emit changed();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &Screens::changed);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &Screens::changed);
}

void QtScreens::watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, &Screens::changed);
    connect(screen, &QScreen::availableGeometryChanged, this, &Screens::changed);
}

ScreenArrangement QtScreens::arrangement() const {
    ScreenArrangement arrangement;
    const ScreenCoordinates convert = coordinates();
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        arrangement.visibleFrames.push_back(convert.fromGlobal(screens[i]->availableGeometry()));
        if (screens[i] == primary) arrangement.mainScreen = static_cast<size_t>(i);
    }
    return arrangement;
}

QRect QtScreens::toGlobal(const ScreenRect& rect) const { return coordinates().toGlobal(rect); }

ScreenRect QtScreens::fromGlobal(const QRect& rect) const { return coordinates().fromGlobal(rect); }

}  // namespace halvorn
