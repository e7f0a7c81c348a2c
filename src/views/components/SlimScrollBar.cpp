/*
 * Restyles both scroll bars of a scroll area with a generated style sheet whose handle colours
 * come from the area's label colour. makeSlimScrollBars creates a styler owned by the area, and
 * that styler watches the area's events through an event filter.
 */
#include "components/SlimScrollBar.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>

#include "ViewColors.h"

namespace halvorn {

namespace {

// A CSS colour text with the alpha written to two decimals, the form style sheets take.
QString rgba(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 2);
}

// The style sheet holds fixed colours: it is written again from the area's palette whenever that
// changes (the bars' own palettes stop following once they have a sheet). A sheet on the bars
// alone leaves the widgets in the scrolled page to the style.
class SlimScrollBarStyler final : public QObject {
public:
    // Parenting to the area ties the styler's lifetime to it; the first apply runs at once, so the
    // bars are styled before any palette change.
    explicit SlimScrollBarStyler(QAbstractScrollArea& area) : QObject(&area), area_(area) {
        area.installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange) apply();
        // Only observes: returning false lets the area handle every event as usual.
        return false;
    }

private:
    void apply() {
        const QPalette& palette = area_.palette();
        const QColor label = ViewColors::label(palette);
        const bool dark = ViewColors::isDarkAppearance(palette);
        // Alpha is 0.32 in dark appearances and 0.28 in light ones; the hover shade is 0.5 and
        // 0.45.
        const QString handle = rgba(ViewColors::withAlpha(label, dark ? 0.32 : 0.28));
        const QString hovered = rgba(ViewColors::withAlpha(label, dark ? 0.5 : 0.45));
        const QString sheet = QStringLiteral(
                                  "QScrollBar:vertical { width: 8px; margin: 2px 1px 2px 1px; background: transparent; "
                                  "border: none; }"
                                  "QScrollBar:horizontal { height: 8px; margin: 1px 2px 1px 2px; "
                                  "background: transparent; border: none; }"
                                  "QScrollBar::handle { background: %1; border-radius: 3px; }"
                                  "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %2; }"
                                  "QScrollBar::handle:vertical { min-height: 28px; }"
                                  "QScrollBar::handle:horizontal { min-width: 28px; }"
                                  "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; "
                                  "background: none; }"
                                  "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
                                  .arg(handle, hovered);
        for (QScrollBar* bar : {area_.verticalScrollBar(), area_.horizontalScrollBar()}) {
            // An unchanged sheet is not set again, so palette changes that leave the colours alike
            // don't restyle the bars.
            if (bar->styleSheet() != sheet) bar->setStyleSheet(sheet);
        }
    }

    QAbstractScrollArea& area_;
};

}  // namespace

// No handle is returned; the area deletes the styler along with itself.
void makeSlimScrollBars(QAbstractScrollArea& area) { new SlimScrollBarStyler(area); }

}  // namespace halvorn
