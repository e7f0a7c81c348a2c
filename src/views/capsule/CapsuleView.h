#pragma once

#include <optional>
#include <vector>

#include <QPointer>
#include <QRegion>
#include <QWidget>

#include "RunningAppItem.h"
#include "components/StatusTheme.h"
#include "components/WindowShadow.h"
#include "model/QuotaSettings.h"
#include "model/SettingsEnums.h"

class QHBoxLayout;

namespace halvorn {

class AppStateStore;
class CapsuleAppStrip;
class CapsuleDivider;
class CapsuleSymbolButton;
class MainIconPreviewBadge;
class TextLine;

// The capsule on the desktop: the tray's read-out again (main icon, quota text, CPU and memory,
// running applications) and a button that opens the console, on a glass capsule centred in the
// view. It reads the store, follows its change signals and acts only through the store.
class CapsuleView : public QWidget {
    Q_OBJECT

public:
    static constexpr int outerMargin = 9;
    static constexpr int rowHeight = 36;
    static constexpr int rowInset = 12;
    static constexpr const char* consoleToolTip = QT_TRANSLATE_NOOP("Capsule", "打开 Halvorn 控制台");
    // The shadow fits the outer margin: nothing of it is cut off, and the window keeps its size.
    static constexpr WindowShadow shadow{.blur = 7, .offsetY = 1.5, .opacity = 0.35};

    // The secondary texts and the console symbol: stronger than the secondary label colour, since
    // the capsule floats over any window, a white one included.
    static QColor secondaryText(const QPalette& palette);

    explicit CapsuleView(AppStateStore& store, QWidget* parent = nullptr);

    // Spacing between the items and between the application icons, by density.
    static double itemSpacing(BarDensity density);
    static double appSpacing(BarDensity density);

    // Without a compositor the glass is painted opaque and the window takes the capsule's shape;
    // with one, the glass is see-through and casts a shadow into the outer margin.
    void setOpaqueBackground(bool opaque);
    bool opaqueBackground() const { return opaque_; }

    // The capsule in this view's coordinates, and its shape as a region for a window mask.
    QRect capsuleRect() const;
    QRegion capsuleRegion() const;

    // The parts on show, for the tests; null when absent.
    MainIconPreviewBadge* mainIcon() const { return mainIcon_; }
    TextLine* quotaText() const { return quotaText_; }
    TextLine* cpuText() const { return cpuText_; }
    TextLine* memoryText() const { return memoryText_; }
    CapsuleDivider* divider() const { return divider_; }
    CapsuleAppStrip* apps() const { return apps_; }
    CapsuleSymbolButton* consoleButton() const { return consoleButton_; }
    QWidget* row() const { return row_; }

signals:
    // The capsule moved or changed size inside the view.
    void capsuleGeometryChanged();
    // The console button: whoever shows the console takes it from here.
    void openManagerRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Rebuilds the row when the settings or the applications on show changed.
    void contentChanged();
    void rebuild();
    void showFigures();
    void placeRow();

    AppStateStore& store_;
    bool opaque_ = false;
    StatusTheme theme_;
    // The shadow as last drawn, for the capsule rectangle and scale it was drawn for.
    QImage shadowImage_;
    QRect shadowRect_;
    std::optional<QuotaSettings> shownSettings_;
    std::vector<RunningAppItem> shownApps_;

    QPointer<QWidget> row_;
    QHBoxLayout* rowLayout_ = nullptr;
    MainIconPreviewBadge* mainIcon_ = nullptr;
    TextLine* quotaText_ = nullptr;
    TextLine* cpuText_ = nullptr;
    TextLine* memoryText_ = nullptr;
    CapsuleDivider* divider_ = nullptr;
    CapsuleAppStrip* apps_ = nullptr;
    CapsuleSymbolButton* consoleButton_ = nullptr;
};

}  // namespace halvorn
