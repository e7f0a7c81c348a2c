#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QWidget>

#include "components/StatusTheme.h"
#include "components/SyncDraft.h"
#include "model/TimeBucket.h"

class QHBoxLayout;
class QScrollArea;

namespace halvorn {

class ActivityBarChart;
class AppStateStore;
class CalibrationBadge;
class GlassButton;
class GlidingSegmentedControl;
class ResourceBarRow;
class RunningAppTile;
class SpecularRingGauge;
class StatusDot;
class SyncPercentEditor;
class TextLine;

// The content of the popover under the status item: header with the activity state and two
// buttons, the quota card (ring, five-hour figure, calibration, sync editor, scope and chart),
// the resources card and the running applications. It reads only the store, follows its change
// signals, and acts only through the store's actions and the host's close callback. Its own
// state is the hovered bucket, whether the sync editor is open, and the editor's value.
class StatusPopoverView : public QWidget {
    Q_OBJECT

public:
    static constexpr int popoverWidth = 352;
    static constexpr int popoverHeight = 488;
    static constexpr size_t maxTiles = 14;

    StatusPopoverView(AppStateStore& store, std::function<void()> onClosePopover, QWidget* parent = nullptr);

    const std::optional<TimeBucket>& hoveredBucket() const { return hoveredBucket_; }
    bool showSyncEditor() const { return showSyncEditor_; }
    double syncPercentDraft() const { return syncDraft_.percent; }

    // The background's corners: rounded where the window around it is blended, square otherwise.
    // Either way a hairline runs round the edge, so the popover keeps its outline over a window
    // of its own colour.
    void setCornerRadius(double radius);
    double cornerRadius() const { return cornerRadius_; }

signals:
    // The console button: whoever shows the console takes it from here.
    void openManagerRequested();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildQuotaCard();
    QWidget* buildResourcesCard();
    QWidget* buildAppsCard();

    void showSnapshot();
    void showScope();
    void showScopeStatus();
    void showMetrics();
    void showRunningApps();
    void showEditor();

    void toggleSyncEditor();
    void closePopover();

    AppStateStore& store_;
    std::function<void()> onClosePopover_;

    std::optional<TimeBucket> hoveredBucket_;
    bool showSyncEditor_ = false;
    SyncDraft syncDraft_;

    StatusTheme theme_;
    StatusDot* dot_ = nullptr;
    TextLine* stateText_ = nullptr;
    SpecularRingGauge* gauge_ = nullptr;
    TextLine* tokensFigure_ = nullptr;
    CalibrationBadge* badge_ = nullptr;
    GlassButton* calibrateButton_ = nullptr;
    TextLine* detailLine_ = nullptr;
    SyncPercentEditor* editor_ = nullptr;
    GlidingSegmentedControl* scopeControl_ = nullptr;
    TextLine* scopeStatus_ = nullptr;
    ActivityBarChart* chart_ = nullptr;
    TextLine* memoryTotal_ = nullptr;
    ResourceBarRow* cpuRow_ = nullptr;
    ResourceBarRow* memoryRow_ = nullptr;
    TextLine* appsCount_ = nullptr;
    TextLine* emptyAppsText_ = nullptr;
    QScrollArea* appsStrip_ = nullptr;
    QHBoxLayout* tilesLayout_ = nullptr;
    std::vector<RunningAppTile*> tiles_;
    double cornerRadius_ = 0;
};

}  // namespace halvorn
