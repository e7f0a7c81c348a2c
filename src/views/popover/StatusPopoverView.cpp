/*
 * Builds and refreshes the status popover: a fixed-size panel holding a header, a quota card, a
 * system resources card and a running-apps strip. The build functions create the child widgets and
 * keep pointers to them. The show functions copy the store's current values into those widgets,
 * and store signals re-run the matching show function. The cards must be built before the first
 * show calls, since those calls dereference the stored pointers. Buttons that leave the popover
 * call closePopover before acting.
 */
#include "popover/StatusPopoverView.h"

#include <cmath>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "AppStateStore.h"
#include "ControlAccessibility.h"
#include "CoreText.h"
#include "ViewColors.h"
#include "components/ActivityBarChart.h"
#include "components/GlassButton.h"
#include "components/GlassCard.h"
#include "components/GlassStyle.h"
#include "components/GlidingSegmentedControl.h"
#include "components/HairlineDivider.h"
#include "components/HorizontalWheelScroll.h"
#include "components/ResourceBarRow.h"
#include "components/SpecularRingGauge.h"
#include "components/StatusDot.h"
#include "components/SyncPercentEditor.h"
#include "components/TextLine.h"
#include "popover/CalibrationBadge.h"
#include "popover/PopoverTexts.h"
#include "popover/RunningAppTile.h"

namespace halvorn {

namespace {

TextLine::ColorFromPalette primaryText() { return ViewColors::label; }
TextLine::ColorFromPalette secondaryText() { return ViewColors::secondaryLabel; }
TextLine::ColorFromPalette tertiaryText() { return ViewColors::tertiaryLabel; }
// Captures the colour by value and ignores the palette, so text using it keeps that colour across
// light and dark changes until it is replaced.
TextLine::ColorFromPalette fixedColor(QColor color) {
    return [color](const QPalette&) { return color; };
}

// All three cards share the 11 px inner margins and differ only in row spacing.
QVBoxLayout* cardLayout(QWidget* card, int spacing) {
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(spacing);
    return layout;
}

}  // namespace

StatusPopoverView::StatusPopoverView(AppStateStore& store, std::function<void()> onClosePopover, QWidget* parent)
    : QWidget(parent), store_(store), onClosePopover_(std::move(onClosePopover)) {
    installControlAccessibility();
    setFixedSize(popoverWidth, popoverHeight);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(14, 14, 14, 14);
    root->setSpacing(11);
    root->addWidget(buildHeader());
    root->addWidget(buildQuotaCard());
    root->addWidget(buildResourcesCard());
    root->addWidget(buildAppsCard());
    root->addStretch(1);  // content pinned to the top

    // The detail line reads the snapshot as well as the scope totals, so a new snapshot refreshes
    // the scope widgets too.
    connect(&store_, &AppStateStore::snapshotChanged, this, [this] {
        showSnapshot();
        showScope();
    });
    // The badge text depends on the preset in the settings, which is why a settings change re-runs
    // showSnapshot.
    connect(&store_.settingsStore(), &SettingsStore::settingsChanged, this, &StatusPopoverView::showSnapshot);
    connect(&store_, &AppStateStore::systemMetricsChanged, this, &StatusPopoverView::showMetrics);
    connect(&store_.applications(), &RunningAppsTracker::runningAppsChanged, this, &StatusPopoverView::showRunningApps);
    connect(&store_, &AppStateStore::selectedScopeChanged, this, [this] {
        // A new period: the bucket under the pointer belonged to the old one.
        hoveredBucket_.reset();
        // The chart's highlight is cleared too, so it agrees with the reset hovered bucket.
        chart_->setHoveredBucket(std::nullopt);
        showScope();
    });

    // showSnapshot runs before showScope because showScopeStatus reads theme_, which showSnapshot
    // sets.
    showSnapshot();
    showScope();
    showMetrics();
    showRunningApps();
    showEditor();
}

QWidget* StatusPopoverView::buildHeader() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    dot_ = new StatusDot;
    row->addWidget(dot_, 0, Qt::AlignVCenter);
    row->addWidget(textLine("title", 13.5, FontWeight::semibold, primaryText(), QStringLiteral("Halvorn")), 0,
                   Qt::AlignVCenter);
    stateText_ = textLine("stateText", 11, FontWeight::medium, secondaryText());
    row->addWidget(stateText_, 0, Qt::AlignVCenter);
    row->addStretch(1);

    auto* console = new GlassButton(QCoreApplication::translate("Popover", "控制台"), GlassButton::ControlSize::small);
    console->setObjectName(QStringLiteral("consoleButton"));
    console->setTitleFont(11, FontWeight::medium);
    console->setSymbol("slider.horizontal.3", 11, FontWeight::medium);
    // The popover is closed before the console request goes out.
    connect(console, &QAbstractButton::clicked, this, [this] {
        closePopover();
        emit openManagerRequested();
    });
    row->addWidget(console, 0, Qt::AlignVCenter);

    auto* power = new GlassButton(QString(), GlassButton::ControlSize::small);
    power->setObjectName(QStringLiteral("powerButton"));
    power->setSymbol("power", 10.5, FontWeight::semibold, true);
    power->setCircular(22);
    power->setToolTip(QCoreApplication::translate("Popover", "停用状态栏并恢复系统原状"));
    // The round button has no title, so its tooltip doubles as its accessible name.
    power->setAccessibleName(power->toolTip());
    connect(power, &QAbstractButton::clicked, this, [this] {
        closePopover();
        // The popover closes first, then every status surface is disabled.
        store_.settingsStore().disableAllAndRestoreSystemState();
    });
    row->addWidget(power, 0, Qt::AlignVCenter);
    return header;
}

QWidget* StatusPopoverView::buildQuotaCard() {
    auto* card = new GlassCard(16, 0.38);
    auto* column = cardLayout(card, 10);

    auto* summary = new QHBoxLayout;
    summary->setSpacing(12);
    gauge_ = new SpecularRingGauge(70);
    summary->addWidget(gauge_, 0, Qt::AlignVCenter);
    auto* facts = new QVBoxLayout;
    facts->setSpacing(4);

    // The figure and its caption share a baseline: both sit on the row's bottom edge, the smaller
    // one raised by the difference of their descents.
    auto* figureRow = new QHBoxLayout;
    figureRow->setSpacing(4);
    tokensFigure_ = figureLine("tokensFigure", 18, FontWeight::bold, primaryText());
    auto* caption = textLine("tokensCaption", 10.5, FontWeight::medium, secondaryText(),
                             QCoreApplication::translate("Popover", "真实 Token (5h)"));
    figureRow->addWidget(tokensFigure_, 0, Qt::AlignBottom);
    auto* captionBox = new QWidget;
    auto* captionLayout = new QVBoxLayout(captionBox);
    // The caption's bottom margin is the difference of the two descents, rounded: descents of 4.6
    // and 2.7 give 1.9, so 2 px.
    captionLayout->setContentsMargins(0, 0, 0,
                                      static_cast<int>(std::round(tokensFigure_->descent() - caption->descent())));
    captionLayout->addWidget(caption);
    figureRow->addWidget(captionBox, 0, Qt::AlignBottom);
    figureRow->addStretch(1);
    facts->addLayout(figureRow);

    auto* badgeRow = new QHBoxLayout;
    badgeRow->setSpacing(6);
    badge_ = new CalibrationBadge;
    badge_->setObjectName(QStringLiteral("calibrationBadge"));
    badgeRow->addWidget(badge_, 0, Qt::AlignVCenter);
    calibrateButton_ = new GlassButton(QCoreApplication::translate("Popover", "校准%"), GlassButton::ControlSize::mini);
    calibrateButton_->setObjectName(QStringLiteral("calibrateButton"));
    calibrateButton_->setTitleFont(10, FontWeight::medium);
    connect(calibrateButton_, &QAbstractButton::clicked, this, &StatusPopoverView::toggleSyncEditor);
    badgeRow->addWidget(calibrateButton_, 0, Qt::AlignVCenter);
    badgeRow->addStretch(1);
    facts->addLayout(badgeRow);

    detailLine_ = figureLine("detailLine", 10.5, FontWeight::regular, secondaryText());
    // The horizontal size policy is Ignored so a long detail text cannot widen the card.
    detailLine_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    facts->addWidget(detailLine_);
    summary->addLayout(facts, 1);
    column->addLayout(summary);

    // The editor works on syncDraft_, which this view owns and reseeds in toggleSyncEditor.
    editor_ = new SyncPercentEditor(store_, syncDraft_, SyncPercentEditor::popoverLook());
    // Applying a value closes the editor and restores the button's original label through
    // showEditor.
    connect(editor_, &SyncPercentEditor::applied, this, [this] {
        showSyncEditor_ = false;
        showEditor();
    });
    column->addWidget(editor_);

    column->addWidget(new HairlineDivider(0.15));

    auto* scopeRow = new QHBoxLayout;
    scopeRow->setSpacing(8);
    scopeControl_ = new GlidingSegmentedControl;
    scopeControl_->setObjectName(QStringLiteral("scopeControl"));
    scopeControl_->setAccessibleName(QCoreApplication::translate("Popover", "统计范围"));
    QStringList labels;
    // Labels follow allCases order. The control's index maps back through allCases and forward
    // through static_cast, so the enum's values must match their positions in that list.
    for (ChartScope scope : allCases<ChartScope>()) {
        labels << coreText(shortName(scope));
    }
    scopeControl_->setItems(labels);
    scopeControl_->setCurrentIndex(static_cast<int>(store_.selectedScope()));
    scopeControl_->setFixedWidth(150);
    connect(scopeControl_, &GlidingSegmentedControl::activated, this,
            [this](int index) { store_.setSelectedScope(allCases<ChartScope>()[static_cast<size_t>(index)]); });
    scopeRow->addWidget(scopeControl_, 0, Qt::AlignVCenter);
    scopeRow->addStretch(1);
    scopeStatus_ = figureLine("scopeStatus", 10.5, FontWeight::medium, secondaryText());
    scopeRow->addWidget(scopeStatus_, 0, Qt::AlignVCenter);
    column->addLayout(scopeRow);

    chart_ = new ActivityBarChart;
    chart_->setObjectName(QStringLiteral("activityChart"));
    connect(chart_, &ActivityBarChart::hoveredBucketChanged, this, [this] {
        // The hovered bucket is copied so the status line can keep showing it independently of the
        // chart.
        hoveredBucket_ = chart_->hoveredBucket();
        showScopeStatus();
    });
    column->addWidget(chart_);
    return card;
}

QWidget* StatusPopoverView::buildResourcesCard() {
    auto* card = new GlassCard(15, 0.35);
    auto* column = cardLayout(card, 8);
    auto* header = new QHBoxLayout;
    header->addWidget(textLine("resourcesTitle", 11, FontWeight::medium, secondaryText(),
                               QCoreApplication::translate("Popover", "系统资源占用")),
                      0, Qt::AlignVCenter);
    header->addStretch(1);
    memoryTotal_ = figureLine("memoryTotal", 10, FontWeight::regular, tertiaryText());
    header->addWidget(memoryTotal_, 0, Qt::AlignVCenter);
    column->addLayout(header);

    auto* bars = new QHBoxLayout;
    bars->setSpacing(12);
    cpuRow_ = new ResourceBarRow;
    cpuRow_->setObjectName(QStringLiteral("cpuRow"));
    memoryRow_ = new ResourceBarRow;
    memoryRow_->setObjectName(QStringLiteral("memoryRow"));
    bars->addWidget(cpuRow_, 1, Qt::AlignVCenter);
    bars->addWidget(memoryRow_, 1, Qt::AlignVCenter);
    column->addLayout(bars);
    return card;
}

QWidget* StatusPopoverView::buildAppsCard() {
    auto* card = new GlassCard(15, 0.32);
    auto* column = cardLayout(card, 7);
    auto* header = new QHBoxLayout;
    header->addWidget(textLine("appsTitle", 11, FontWeight::medium, secondaryText(),
                               QCoreApplication::translate("Popover", "正在运行的应用")),
                      0, Qt::AlignVCenter);
    header->addStretch(1);
    appsCount_ = figureLine("appsCount", 10, FontWeight::regular, tertiaryText());
    header->addWidget(appsCount_, 0, Qt::AlignVCenter);
    column->addLayout(header);

    emptyAppsText_ = textLine("emptyAppsText", 11, FontWeight::regular, secondaryText(),
                              QCoreApplication::translate("Popover", "暂无其他运行中的桌面应用"));
    emptyAppsText_->setAlignment(Qt::AlignCenter);
    emptyAppsText_->setContentsMargins(0, 10, 0, 10);
    emptyAppsText_->setFixedHeight(emptyAppsText_->sizeHint().height() + 20);
    emptyAppsText_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(emptyAppsText_);

    appsStrip_ = new QScrollArea;
    appsStrip_->setObjectName(QStringLiteral("appsStrip"));
    appsStrip_->setFrameShape(QFrame::NoFrame);
    // Tab goes from tile to tile, scrolling the one it reaches into view.
    appsStrip_->setFocusPolicy(Qt::NoFocus);
    // When focus lands on any widget inside the strip, the strip scrolls it into view with an 8 px
    // horizontal margin.
    connect(qApp, &QApplication::focusChanged, appsStrip_, [this](QWidget*, QWidget* now) {
        if (now && appsStrip_->widget()->isAncestorOf(now)) appsStrip_->ensureWidgetVisible(now, 8, 0);
    });
    // With both bars hidden, the strip scrolls only through focus changes and the wheel mapping
    // set below.
    appsStrip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    appsStrip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    appsStrip_->setWidgetResizable(true);
    appsStrip_->viewport()->setAutoFillBackground(false);
    auto* strip = new QWidget;
    strip->setAutoFillBackground(false);
    tilesLayout_ = new QHBoxLayout(strip);
    tilesLayout_->setContentsMargins(2, 0, 2, 0);
    tilesLayout_->setSpacing(8);
    // This stretch stays last; showRunningApps inserts tiles before it, so they pack to the left.
    tilesLayout_->addStretch(1);
    appsStrip_->setWidget(strip);
    // The scroll area paints its page in the base colour; the card must show through.
    strip->setAutoFillBackground(false);
    appsStrip_->setAutoFillBackground(false);
    // One wheel or arrow step moves the strip 20 px.
    appsStrip_->horizontalScrollBar()->setSingleStep(20);
    scrollVerticalWheelHorizontally(appsStrip_);
    column->addWidget(appsStrip_);
    return card;
}

void StatusPopoverView::showSnapshot() {
    const QuotaSnapshot& snapshot = store_.snapshot();
    // theme_ is kept as a member because the scope status and chart reuse it between snapshots.
    theme_ = StatusTheme::forRemainingRatio(snapshot.remainingRatio, snapshot.isOverQuota);
    dot_->setState(snapshot.isActivelyRunning, theme_.primary);
    stateText_->setText(PopoverTexts::activityStateText(snapshot.isActivelyRunning));
    gauge_->setState(snapshot.remainingRatio, snapshot.isOverQuota, theme_);
    tokensFigure_->setText(PopoverTexts::actualTokensFigure(snapshot));
    badge_->setContent(PopoverTexts::calibrationBadgeText(snapshot, store_.settings().preset), theme_.primary);
    chart_->setTheme(theme_);
    scopeStatus_->update();
}

void StatusPopoverView::showScope() {
    // The control is re-synced here because the scope can change from outside the popover.
    scopeControl_->setCurrentIndex(static_cast<int>(store_.selectedScope()));
    detailLine_->setText(PopoverTexts::detailLineText(store_.snapshot(), store_.currentScopeTotals()));
    chart_->setBuckets(store_.currentScopeBuckets());
    showScopeStatus();
}

void StatusPopoverView::showScopeStatus() {
    scopeStatus_->setText(PopoverTexts::scopeStatusText(store_.currentScopeTotals(), hoveredBucket_));
    // The chart is read out by the figures shown beside it.
    chart_->setAccessibleName(scopeStatus_->text());
    if (hoveredBucket_) {
        // A hovered bucket's figures are shown in the theme's primary colour, the period totals in
        // secondary text.
        scopeStatus_->setColor(fixedColor(theme_.primary));
    } else {
        scopeStatus_->setColor(secondaryText());
    }
}

void StatusPopoverView::showMetrics() {
    const SystemMetrics& metrics = store_.systemMetrics();
    memoryTotal_->setText(PopoverTexts::memoryTotalText(metrics));
    cpuRow_->setContent(QStringLiteral("CPU"), PopoverTexts::cpuValueText(metrics), metrics.cpuUsageRatio,
                        ViewColors::systemCyan(palette()));
    memoryRow_->setContent(QCoreApplication::translate("Popover", "内存"), PopoverTexts::memoryValueText(metrics),
                           metrics.memoryUsageRatio(), ViewColors::systemMint(palette()));
}

void StatusPopoverView::showRunningApps() {
    const std::vector<RunningAppItem>& apps = store_.applications().runningApps();
    appsCount_->setText(PopoverTexts::runningAppsCountText(apps.size()));
    // All tiles are rebuilt on every change. Deleting a widget also removes it from tilesLayout_.
    for (RunningAppTile* tile : tiles_) delete tile;
    tiles_.clear();
    // At most maxTiles tiles are made, while the count text above still reports every running app.
    for (size_t i = 0; i < apps.size() && i < maxTiles; ++i) {
        auto* tile = new RunningAppTile(apps[i]);
        // The item is copied into the lambda, so the click does not refer into the store's vector.
        connect(tile, &QAbstractButton::clicked, this, [this, item = apps[i]] {
            closePopover();
            store_.applications().activateApp(item);
        });
        // Inserting at index i keeps the apps' order and leaves the trailing stretch last.
        tilesLayout_->insertWidget(static_cast<int>(i), tile, 0, Qt::AlignVCenter);
        tiles_.push_back(tile);
    }
    emptyAppsText_->setVisible(apps.empty());
    appsStrip_->setVisible(!apps.empty());
    // The strip is sized to one tile's height so nothing scrolls vertically. With no tiles the old
    // height stays, but the strip is hidden.
    if (!tiles_.empty()) appsStrip_->setFixedHeight(tiles_.front()->sizeHint().height());
}

void StatusPopoverView::showEditor() {
    editor_->setVisible(showSyncEditor_);
    calibrateButton_->setText(showSyncEditor_ ? QCoreApplication::translate("Popover", "收起")
                                              : QCoreApplication::translate("Popover", "校准%"));
    // The label text changes the button's width, so the layout re-queries its size.
    calibrateButton_->updateGeometry();
    editor_->showDraft();
}

void StatusPopoverView::toggleSyncEditor() {
    // Every press reseeds the value from the snapshot, closing included.
    SyncPercentEditor::seed(syncDraft_, store_);
    // The draft is seeded before the flip, so it is fresh whether the editor is opening or
    // closing.
    showSyncEditor_ = !showSyncEditor_;
    showEditor();
}

void StatusPopoverView::closePopover() {
    // Without a callback, closing is a no-op and the caller's action still runs.
    if (onClosePopover_) onClosePopover_();
}

void StatusPopoverView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The bars' tints have light and dark variants.
    if (event->type() == QEvent::PaletteChange) showMetrics();
}

void StatusPopoverView::setCornerRadius(double radius) {
    // An unchanged radius skips the repaint.
    if (radius == cornerRadius_) return;
    cornerRadius_ = radius;
    update();
}

void StatusPopoverView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Antialiasing is turned on only for rounded corners, so a square edge stays crisp.
    painter.setRenderHint(QPainter::Antialiasing, cornerRadius_ > 0);
    // The rectangle is inset by half the 1 px pen so the whole edge line falls inside the widget.
    const QRectF edge = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(GlassStyle::windowEdgeColor(palette()), 1));
    painter.setBrush(ViewColors::windowBackground(palette()));
    painter.drawRoundedRect(edge, cornerRadius_, cornerRadius_);
}

}  // namespace halvorn
