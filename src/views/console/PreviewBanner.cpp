/*
 * Shows a live preview of the status image inside a MockMenuBar, with a caption row above it. The
 * constructor builds the caption and the mount-state line, connects render to every store signal
 * whose data feeds the image, and renders once. render recomposes the image from the settings,
 * snapshot, system metrics and visible bar apps, then rewrites the mount-state line from
 * isStatusBarEnabled. A palette change also triggers render, because the image is composed with
 * palette().
 */
#include "PreviewBanner.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "AppStateStore.h"
#include "MockMenuBar.h"
#include "ViewColors.h"
#include "components/TextLine.h"
#include "statusimage/CompositeStatusImage.h"

namespace halvorn {

PreviewBanner::PreviewBanner(AppStateStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    auto* caption = new TextLine(11.5, FontWeight::semibold, ViewColors::secondaryLabel);
    caption->setText(QCoreApplication::translate("Console", "实时状态栏效果预览"));
    header->addWidget(caption, 0, Qt::AlignVCenter);
    header->addStretch(1);
    mountState_ = new TextLine(10.5, FontWeight::regular, ViewColors::secondaryLabel);
    mountState_->setObjectName(QStringLiteral("mountState"));
    header->addWidget(mountState_, 0, Qt::AlignVCenter);
    column->addLayout(header);
    menuBar_ = new MockMenuBar;
    menuBar_->setObjectName(QStringLiteral("mockMenuBar"));
    column->addWidget(menuBar_);

    // Everything the status image is composed of.
    for (auto signal : {&AppStateStore::snapshotChanged, &AppStateStore::systemMetricsChanged}) {
        connect(&store_, signal, this, &PreviewBanner::render);
    }
    connect(&store_.settingsStore(), &SettingsStore::settingsChanged, this, &PreviewBanner::render);
    connect(&store_.applications(), &RunningAppsTracker::runningAppsChanged, this, &PreviewBanner::render);
    // Renders once here so the banner is filled before any signal arrives.
    render();
}

void PreviewBanner::render() {
    const QuotaSettings& settings = store_.settings();
    const QuotaSnapshot& snapshot = store_.snapshot();
    // theme_ is kept as a member because its primary colour tints the mount-state text while the
    // item is mounted.
    theme_ = StatusTheme::forRemainingRatio(snapshot.remainingRatio, snapshot.isOverQuota);
    menuBar_->setStatusImage(renderCompositeStatusImage(settings, snapshot, store_.systemMetrics(),
                                                        store_.applications().visibleBarApps(), palette()));
    if (settings.isStatusBarEnabled) {
        mountState_->setText(QCoreApplication::translate("Console", "已在顶部状态栏生效"));
        // The colour is captured by value rather than read from the palette, so the text keeps the
        // theme colour chosen by this render until the next one.
        mountState_->setColor([color = theme_.primary](const QPalette&) { return color; });
    } else {
        mountState_->setText(QCoreApplication::translate("Console", "预览模式（当前未挂载到系统状态栏）"));
        mountState_->setColor(ViewColors::secondaryLabel);
    }
}

void PreviewBanner::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The image takes its text colour from the palette.
    if (event->type() == QEvent::PaletteChange) render();
}

}  // namespace halvorn
