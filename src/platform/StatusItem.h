#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include "PanelShade.h"
#include "StatusMenuEntry.h"

namespace halvorn {

// What the item's tooltip says. Hosts that show a tooltip title show `title` there and the rest
// below it; a host without titles shows "title · text". `figures` is added where the host shows
// only the square picture.
struct StatusToolTip {
    QString title;
    QString text;
    QString figures;
    bool operator==(const StatusToolTip&) const = default;
};

// One picture drawn at each scale a host may ask for, 1x first, then 2x. Each image carries its
// device pixel ratio and is drawn at it: none is a shrunken copy of another, so text stays crisp.
using ScaledPicture = QList<QImage>;

// The program's item in the desktop's tray. Hosts differ: some draw a wide picture at its true
// size, others fit every picture into a square cell. The item is given both and publishes the
// one its host can show; where only the square shows, the tooltip carries the figures too.
class StatusItem : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // `wide`: the composite picture; `square`: its main icon.
    virtual void setPictures(const ScaledPicture& wide, const ScaledPicture& square) = 0;
    virtual void setToolTip(const StatusToolTip& toolTip) = 0;
    // Whether the current host shows the wide picture.
    virtual bool showsWidePicture() const = 0;
    // The item's place on screen when the host tells it (global, device-independent pixels).
    virtual QRect geometryHint() const { return {}; }
    // The quick menu, for hosts that draw the menu themselves.
    virtual void setMenu(const StatusMenu& menu) { (void)menu; }
    // Text drawn beside the picture by hosts that draw one (empty: none).
    virtual void setLabel(const QString& text) { (void)text; }
    // The colour of the host's bar, as far as the host or the desktop tells it.
    virtual PanelShade panelShade() const { return PanelShade::unknown; }

signals:
    // Left click; `position` is where the host asks a popup to appear (or the pointer).
    void activated(QPoint position);
    // Right click; the menu belongs at `position`.
    void contextMenuRequested(QPoint position);
    // An entry of the menu set with setMenu() was chosen in the host's menu.
    void menuEntryChosen(int id);
    // Another host took over, or the bar's colour changed: what fits it (picture, text colour)
    // may differ.
    void hostChanged();
};

}  // namespace halvorn
