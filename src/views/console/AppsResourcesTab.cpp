/*
 * Builds the apps-and-resources tab from two cards. One chooses the resource bar style and
 * sampling interval and shows live CPU and memory bars. The other sets how running applications
 * appear in the bar and lists them as chips. Controls write only through the store's settings
 * store or its applications tracker. settingsChanged, systemMetricsChanged and runningAppsChanged
 * then call showSettings, showMetrics and showRunningApps, each also run once at construction so
 * the tab opens on the stored and current state.
 */
#include "console/AppsResourcesTab.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "AppChip.h"
#include "AppStateStore.h"
#include "QtText.h"
#include "SectionCard.h"
#include "ToggleRow.h"
#include "ViewColors.h"
#include "components/GlassButton.h"
#include "components/GlidingSegmentedControl.h"
#include "components/HairlineDivider.h"
#include "components/HorizontalWheelScroll.h"
#include "components/ResourceBarRow.h"
#include "components/TextLine.h"
#include "model/StatusFigures.h"
#include "text/TokenFormatter.h"

namespace halvorn {

namespace {

// A caption, a flexible space, then the control at the trailing edge.
QHBoxLayout* captionRow(const char* name, const QString& caption, QWidget* control) {
    auto* row = new QHBoxLayout;
    // The control takes the caption as its accessible name, so assistive tools announce the same
    // words the row shows.
    control->setAccessibleName(caption);
    row->addWidget(textLine(name, 12.5, FontWeight::medium, ViewColors::label, caption), 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

}  // namespace

AppsResourcesTab::AppsResourcesTab(AppStateStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);
    stack->addWidget(buildResourceCard());
    stack->addWidget(buildAppsCard());

    connect(&store_.settingsStore(), &SettingsStore::settingsChanged, this, &AppsResourcesTab::showSettings);
    connect(&store_, &AppStateStore::systemMetricsChanged, this, &AppsResourcesTab::showMetrics);
    connect(&store_.applications(), &RunningAppsTracker::runningAppsChanged, this, &AppsResourcesTab::showRunningApps);
    showSettings();
    showMetrics();
    showRunningApps();
}

QString AppsResourcesTab::cpuValueText(const SystemMetrics& metrics) {
    // The percentage comes from StatusFigures and is followed directly by a percent sign, e.g. 42
    // reads 42%.
    return QString::number(StatusFigures::cpuPercent(metrics)) + QStringLiteral("%");
}

QString AppsResourcesTab::memoryValueText(const SystemMetrics& metrics) {
    // Used over total, each formatted by TokenFormatter::memoryGB and joined by " / ".
    return QString::fromStdString(TokenFormatter::memoryGB(metrics.memoryUsedBytes)) + QStringLiteral(" / ") +
           QString::fromStdString(TokenFormatter::memoryGB(metrics.memoryTotalBytes));
}

QString AppsResourcesTab::runningAppsHeader(size_t count) {
    return QCoreApplication::translate("Console", "当前活跃窗口 (%1)").arg(count);
}

QWidget* AppsResourcesTab::buildResourceCard() {
    auto* card = new SectionCard(QCoreApplication::translate("Console", "系统资源监控样式"),
                                 QCoreApplication::translate("Console", "实时显示本机的 CPU 与物理内存负载"));
    styleControl_ = enumControl<ResourceBarStyle>("resourceStyleControl");
    styleControl_->setFixedWidth(240);
    connect(styleControl_, &GlidingSegmentedControl::activated, this, [this](int index) {
        // Segment index and enum share one list order; showSettings casts the stored enum back to
        // an index.
        store_.settingsStore().updateSettings(
            [&](QuotaSettings& s) { s.resourceBarStyle = allCases<ResourceBarStyle>()[static_cast<size_t>(index)]; });
    });
    card->content()->addLayout(
        captionRow("resourceStyleCaption", QCoreApplication::translate("Console", "显示样式"), styleControl_));
    card->content()->addWidget(new HairlineDivider(0.15));

    intervalControl_ = new GlidingSegmentedControl;
    intervalControl_->setObjectName(QStringLiteral("intervalControl"));
    QStringList labels;
    // One label per entry of refreshIntervals, in its order, so a segment index is also an index
    // into that array.
    for (int seconds : refreshIntervals) labels << QCoreApplication::translate("Console", "%1 秒").arg(seconds);
    intervalControl_->setItems(labels);
    intervalControl_->setFixedWidth(220);
    connect(intervalControl_, &GlidingSegmentedControl::activated, this, [this](int index) {
        // Writes the interval at the segment's index, which lines up because the segments were
        // built from the same array.
        store_.settingsStore().updateSettings(
            [&](QuotaSettings& s) { s.resourceRefreshSeconds = refreshIntervals[index]; });
    });
    card->content()->addLayout(
        captionRow("intervalCaption", QCoreApplication::translate("Console", "采样刷新间隔"), intervalControl_));

    auto* sample = new QHBoxLayout;
    sample->setSpacing(14);
    cpuRow_ = new ResourceBarRow;
    cpuRow_->setObjectName(QStringLiteral("cpuRow"));
    memoryRow_ = new ResourceBarRow;
    memoryRow_->setObjectName(QStringLiteral("memoryRow"));
    sample->addWidget(cpuRow_, 1, Qt::AlignVCenter);
    sample->addWidget(memoryRow_, 1, Qt::AlignVCenter);
    card->content()->addLayout(sample);
    return card;
}

QWidget* AppsResourcesTab::buildAppsCard() {
    auto* card = new SectionCard(
        QCoreApplication::translate("Console", "正在运行的应用栏"),
        QCoreApplication::translate("Console", "在状态栏中直观展示运行中的应用图标，下圆点标注当前焦点应用"));
    modeControl_ = enumControl<RunningAppsMode>("modeControl");
    modeControl_->setFixedWidth(210);
    connect(modeControl_, &GlidingSegmentedControl::activated, this, [this](int index) {
        // Same index-to-allCases mapping for the mode, read back by the enum's value in
        // showSettings.
        store_.settingsStore().updateSettings(
            [&](QuotaSettings& s) { s.runningAppsMode = allCases<RunningAppsMode>()[static_cast<size_t>(index)]; });
    });
    card->content()->addLayout(
        captionRow("modeCaption", QCoreApplication::translate("Console", "展示模式"), modeControl_));

    // The divider above belongs to the row, so both go together in the foremost-only mode.
    maxCountRow_ = new QWidget;
    maxCountRow_->setObjectName(QStringLiteral("maxCountRow"));
    auto* maxCount = new QVBoxLayout(maxCountRow_);
    maxCount->setContentsMargins(0, 0, 0, 0);
    maxCount->setSpacing(10);
    maxCount->addWidget(new HairlineDivider(0.15));
    auto* maxCountStack = new QVBoxLayout;
    maxCountStack->setSpacing(5);
    auto* maxCountHeader = new QHBoxLayout;
    maxCountHeader->addWidget(textLine("maxCountCaption", 12.5, FontWeight::medium, ViewColors::label,
                                       QCoreApplication::translate("Console", "状态栏最多展示应用数")),
                              0, Qt::AlignVCenter);
    maxCountHeader->addStretch(1);
    maxCountValue_ = figureLine("maxCountValue", 12, FontWeight::semibold, ViewColors::label);
    maxCountHeader->addWidget(maxCountValue_, 0, Qt::AlignVCenter);
    maxCountStack->addLayout(maxCountHeader);
    maxCountSlider_ = new QSlider(Qt::Horizontal);
    maxCountSlider_->setObjectName(QStringLiteral("maxCountSlider"));
    maxCountSlider_->setAccessibleName(QCoreApplication::translate("Console", "状态栏最多展示应用数"));
    // Range 1...8; showSettings clamps the stored count into it before placing the knob.
    maxCountSlider_->setRange(1, 8);
    maxCountSlider_->setSingleStep(1);
    maxCountSlider_->setPageStep(1);
    // A move writes the count at once; showSettings blocks this signal when it sets the value from
    // the store.
    connect(maxCountSlider_, &QSlider::valueChanged, this, [this](int value) {
        store_.settingsStore().updateSettings([&](QuotaSettings& s) { s.maxRunningAppsInBar = value; });
    });
    maxCountStack->addWidget(maxCountSlider_);
    maxCount->addLayout(maxCountStack);
    card->content()->addWidget(maxCountRow_);

    card->content()->addWidget(new HairlineDivider(0.15));
    fileManagerRow_ =
        new ToggleRow(QCoreApplication::translate("Console", "在状态栏中隐藏「文件管理器」"),
                      QCoreApplication::translate("Console", "专注于工作应用时减少常驻占位"),
                      {[this] { return store_.settings().excludeFinderInBar; },
                       [this](bool on) {
                           store_.settingsStore().updateSettings([&](QuotaSettings& s) { s.excludeFinderInBar = on; });
                       }});
    card->content()->addWidget(fileManagerRow_);
    card->content()->addWidget(new HairlineDivider(0.15));

    auto* header = new QHBoxLayout;
    listHeader_ = textLine("listHeader", 11.5, FontWeight::medium, ViewColors::secondaryLabel);
    header->addWidget(listHeader_, 0, Qt::AlignVCenter);
    header->addStretch(1);
    refreshButton_ =
        new GlassButton(QCoreApplication::translate("Console", "刷新列表"), GlassButton::ControlSize::mini);
    refreshButton_->setObjectName(QStringLiteral("refreshButton"));
    // Asks the tracker to scan again; the new list arrives through runningAppsChanged and
    // showRunningApps.
    connect(refreshButton_, &QAbstractButton::clicked, this, [this] { store_.applications().refreshRunningApps(); });
    header->addWidget(refreshButton_, 0, Qt::AlignVCenter);
    card->content()->addLayout(header);

    chipStrip_ = new QScrollArea;
    chipStrip_->setObjectName(QStringLiteral("chipStrip"));
    chipStrip_->setFrameShape(QFrame::NoFrame);
    // Both scroll bars are hidden; the wheel helper below moves the strip sideways instead.
    chipStrip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipStrip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipStrip_->setWidgetResizable(true);
    chipStrip_->horizontalScrollBar()->setSingleStep(20);
    auto* strip = new QWidget;
    chipsLayout_ = new QHBoxLayout(strip);
    chipsLayout_->setContentsMargins(0, 0, 0, 0);
    chipsLayout_->setSpacing(8);
    // The trailing stretch stays last: chips are inserted before it, so they line up from the
    // leading edge.
    chipsLayout_->addStretch(1);
    chipStrip_->setWidget(strip);
    // The strip and its page would paint the base colour over the card.
    strip->setAutoFillBackground(false);
    chipStrip_->viewport()->setAutoFillBackground(false);
    chipStrip_->setAutoFillBackground(false);
    // Sized from a chip with an empty item, since a chip's height depends only on the icon and the
    // font, not the name, so every chip fits.
    chipStrip_->setFixedHeight(AppChip(RunningAppItem{}).sizeHint().height());
    scrollVerticalWheelHorizontally(chipStrip_);
    card->content()->addWidget(chipStrip_);
    return card;
}

void AppsResourcesTab::showSettings() {
    const QuotaSettings& settings = store_.settings();
    styleControl_->setCurrentIndex(static_cast<int>(settings.resourceBarStyle));
    const auto* interval =
        std::find(std::begin(refreshIntervals), std::end(refreshIntervals), settings.resourceRefreshSeconds);
    // A stored interval none of the segments offers (from an older or edited document) is shown as
    // none chosen, rather than as the segment it last had.
    intervalControl_->setCurrentIndex(interval == std::end(refreshIntervals)
                                          ? GlidingSegmentedControl::noSelection
                                          : static_cast<int>(interval - std::begin(refreshIntervals)));
    modeControl_->setCurrentIndex(static_cast<int>(settings.runningAppsMode));
    // The count row, with its divider, shows only in the recent-active mode.
    maxCountRow_->setVisible(settings.runningAppsMode == RunningAppsMode::recentActive);
    // The label shows the stored count even where the slider has to clamp it.
    maxCountValue_->setText(QCoreApplication::translate("Console", "%1 个").arg(settings.maxRunningAppsInBar));
    {
        // A stored count outside 1...8 (0 from an old document) shows as it is, with the slider
        // at the nearer end; only a move of the user's writes.
        const QSignalBlocker quiet(maxCountSlider_);
        maxCountSlider_->setValue(static_cast<int>(std::clamp<int64_t>(settings.maxRunningAppsInBar, 1, 8)));
    }
    // Rereads the toggle's value through the reader it was built with.
    fileManagerRow_->refresh();
}

void AppsResourcesTab::showMetrics() {
    const SystemMetrics& metrics = store_.systemMetrics();
    // The CPU bar's fill is the sample's usage ratio itself; the memory bar's comes from
    // StatusFigures.
    cpuRow_->setContent(QCoreApplication::translate("Console", "当前 CPU"), cpuValueText(metrics),
                        metrics.cpuUsageRatio, ViewColors::systemCyan(palette()));
    memoryRow_->setContent(QCoreApplication::translate("Console", "当前内存"), memoryValueText(metrics),
                           StatusFigures::memoryRatio(metrics), ViewColors::systemMint(palette()));
}

void AppsResourcesTab::showRunningApps() {
    const std::vector<RunningAppItem>& apps = store_.applications().runningApps();
    // The header counts every running app, as the strip lists all of them.
    listHeader_->setText(runningAppsHeader(apps.size()));
    // Later, not now: the list may change while a chip's own click is being handled.
    for (AppChip* chip : chips_) {
        // Hidden at once so old chips leave the strip now, though they are deleted only once
        // control returns to the event loop.
        chip->hide();
        chip->deleteLater();
    }
    chips_.clear();
    for (const RunningAppItem& app : apps) {
        auto* chip = new AppChip(app);
        // Named from the app's id: "chip-" followed by the number.
        chip->setObjectName(QStringLiteral("chip-") + QString::number(app.id));
        // The console stays open: the application comes to the front beside it.
        connect(chip, &QAbstractButton::clicked, this, [this, item = app] { store_.applications().activateApp(item); });
        // Inserted at the current count, just before the trailing stretch: the third chip goes to
        // index 2, keeping list order.
        chipsLayout_->insertWidget(static_cast<int>(chips_.size()), chip, 0, Qt::AlignVCenter);
        chips_.push_back(chip);
    }
}

}  // namespace halvorn
