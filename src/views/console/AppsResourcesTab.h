#pragma once

#include <vector>

#include <QString>
#include <QWidget>

#include "model/SystemMetrics.h"

class QScrollArea;
class QHBoxLayout;
class QSlider;

namespace halvorn {

class AppChip;
class AppStateStore;
class GlassButton;
class GlidingSegmentedControl;
class ResourceBarRow;
class TextLine;
class ToggleRow;

// The apps and resources tab: how the CPU and memory figures and the running-application icons
// show in the status item, the current sample, and the running applications, each of which a
// click brings to the front. Every change goes through the store.
class AppsResourcesTab : public QWidget {
    Q_OBJECT

public:
    // The interval picker's choices, in seconds, in the order shown.
    static constexpr int refreshIntervals[] = {1, 3, 5, 10};

    explicit AppsResourcesTab(AppStateStore& store, QWidget* parent = nullptr);

    static QString cpuValueText(const SystemMetrics& metrics);     // "12%"
    static QString memoryValueText(const SystemMetrics& metrics);  // "8.0G / 16.0G"
    static QString runningAppsHeader(size_t count);                // "当前活跃窗口 (3)"

    GlidingSegmentedControl* styleControl() const { return styleControl_; }
    GlidingSegmentedControl* intervalControl() const { return intervalControl_; }
    ResourceBarRow* cpuRow() const { return cpuRow_; }
    ResourceBarRow* memoryRow() const { return memoryRow_; }
    GlidingSegmentedControl* modeControl() const { return modeControl_; }
    // Shown only in the recently active mode.
    QWidget* maxCountRow() const { return maxCountRow_; }
    TextLine* maxCountValue() const { return maxCountValue_; }
    QSlider* maxCountSlider() const { return maxCountSlider_; }
    ToggleRow* fileManagerRow() const { return fileManagerRow_; }
    TextLine* listHeader() const { return listHeader_; }
    GlassButton* refreshButton() const { return refreshButton_; }
    QScrollArea* chipStrip() const { return chipStrip_; }
    const std::vector<AppChip*>& chips() const { return chips_; }

private:
    QWidget* buildResourceCard();
    QWidget* buildAppsCard();
    void showSettings();
    void showMetrics();
    void showRunningApps();

    AppStateStore& store_;
    GlidingSegmentedControl* styleControl_ = nullptr;
    GlidingSegmentedControl* intervalControl_ = nullptr;
    ResourceBarRow* cpuRow_ = nullptr;
    ResourceBarRow* memoryRow_ = nullptr;
    GlidingSegmentedControl* modeControl_ = nullptr;
    QWidget* maxCountRow_ = nullptr;
    TextLine* maxCountValue_ = nullptr;
    QSlider* maxCountSlider_ = nullptr;
    ToggleRow* fileManagerRow_ = nullptr;
    TextLine* listHeader_ = nullptr;
    GlassButton* refreshButton_ = nullptr;
    QScrollArea* chipStrip_ = nullptr;
    QHBoxLayout* chipsLayout_ = nullptr;
    std::vector<AppChip*> chips_;
};

}  // namespace halvorn
