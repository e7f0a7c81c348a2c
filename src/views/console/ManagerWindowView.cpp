/*
 * Builds the console window: a fixed-width sidebar holding the identity, the tab buttons and the
 * status card, then a vertical rule, then a detail column with the preview banner above a scroll
 * area that holds the selected tab. A change of the store's selected tab deletes the current tab
 * content and builds a new one. Settings or snapshot changes redraw the identity badge. The drafts
 * this view owns are passed by reference into the overview and quota tabs, so they outlive every
 * rebuilt tab. They are seeded once, on first show, and the live tab is then told to show them.
 */
#include "console/ManagerWindowView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>

#include "AppStateStore.h"
#include "AppearanceTab.h"
#include "AppsResourcesTab.h"
#include "ControlAccessibility.h"
#include "OverviewTab.h"
#include "PreviewBanner.h"
#include "QuotaTab.h"
#include "SidebarTabButton.h"
#include "StatusCard.h"
#include "ViewColors.h"
#include "components/MainIconPreviewBadge.h"
#include "components/SlimScrollBar.h"
#include "components/SyncPercentEditor.h"
#include "components/TextLine.h"

namespace halvorn {

namespace {

// A one-point rule across the column (horizontal) or down the row (vertical).
class Rule : public QWidget {
public:
    // Fixed at one pixel across its orientation and stretching along it. It is painted in the
    // palette's label colour at `opacity`, so it follows theme changes.
    Rule(Qt::Orientation orientation, double opacity) : orientation_(orientation), opacity_(opacity) {
        if (orientation == Qt::Vertical) {
            setFixedWidth(1);
            setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        } else {
            setFixedHeight(1);
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), ViewColors::withAlpha(ViewColors::label(palette()), opacity_));
    }

private:
    Qt::Orientation orientation_;
    double opacity_;
};

}  // namespace

ManagerWindowView::ManagerWindowView(AppStateStore& store, std::function<void()> resetCapsulePosition, QWidget* parent)
    : QWidget(parent), store_(store), resetCapsulePosition_(std::move(resetCapsulePosition)) {
    installControlAccessibility();
    setMinimumSize(minimumWidth, minimumHeight);
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildSidebar());
    root->addWidget(new Rule(Qt::Vertical, 0.2));
    // Stretch 1 gives the detail column all the width the fixed sidebar and the rule leave.
    root->addWidget(buildDetail(), 1);

    connect(&store_, &AppStateStore::selectedManagerTabChanged, this, &ManagerWindowView::showSelectedTab);
    connect(&store_.settingsStore(), &SettingsStore::settingsChanged, this, &ManagerWindowView::showIdentity);
    connect(&store_, &AppStateStore::snapshotChanged, this, &ManagerWindowView::showIdentity);
    // The signals fire only on later changes, so these two calls draw the badge and build the
    // first tab.
    showIdentity();
    showSelectedTab();
}

QWidget* ManagerWindowView::buildSidebar() {
    auto* sidebar = new QWidget;
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setFixedWidth(sidebarWidth);
    auto* column = new QVBoxLayout(sidebar);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(14);

    auto* identity = new QHBoxLayout;
    identity->setContentsMargins(8, 10, 8, 0);
    identity->setSpacing(9);
    badge_ = new MainIconPreviewBadge(20);
    identity->addWidget(badge_, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    auto* name = new TextLine(14.5, FontWeight::bold, ViewColors::label);
    name->setText(QStringLiteral("Halvorn"));
    auto* role = new TextLine(10.5, FontWeight::regular, ViewColors::secondaryLabel);
    role->setText(QCoreApplication::translate("Console", "状态栏与额度控制台"));
    names->addWidget(name);
    names->addWidget(role);
    identity->addLayout(names, 1);
    column->addLayout(identity);

    auto* tabs = new QVBoxLayout;
    tabs->setSpacing(6);
    // Each button is stored in the four-slot tabButtons_ at its tab's enum value. showSelectedTab
    // dereferences every slot, so managerTabs must fill all four.
    for (const ManagerTabInfo& entry : managerTabs) {
        auto* button = new SidebarTabButton(entry.tab);
        // Names such as "tab-" plus the raw value let each button be found by object name.
        button->setObjectName(QStringLiteral("tab-") + QString::fromUtf8(entry.rawValue.data()));
        // Selecting the tab that is already selected is an equal assignment and notifies nobody.
        connect(button, &QAbstractButton::clicked, this,
                [this, tab = entry.tab] { store_.setSelectedManagerTab(tab); });
        tabs->addWidget(button);
        tabButtons_[static_cast<size_t>(entry.tab)] = button;
    }
    column->addLayout(tabs);
    column->addStretch(1);
    statusCard_ = new StatusCard(store_);
    column->addWidget(statusCard_);
    return sidebar;
}

QWidget* ManagerWindowView::buildDetail() {
    auto* detail = new QWidget;
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bannerBox = new QVBoxLayout;
    bannerBox->setContentsMargins(20, 16, 20, 12);
    banner_ = new PreviewBanner(store_);
    bannerBox->addWidget(banner_);
    column->addLayout(bannerBox);
    column->addWidget(new Rule(Qt::Horizontal, 0.18));

    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("tabScrollArea"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    // The style's bar, with its arrow buttons and light trough, looks foreign in the dark console.
    makeSlimScrollBars(*scroll_);
    auto* page = new QWidget;
    // tabStack_ holds the current tab widget at index 0, followed by the stretch. showSelectedTab
    // inserts at 0 for that reason.
    tabStack_ = new QVBoxLayout(page);
    tabStack_->setContentsMargins(20, 20, 20, 20);
    tabStack_->setSpacing(14);
    tabStack_->addStretch(1);  // the tab's content stays at the top
    scroll_->setWidget(page);
    // The page and the scroll area would paint the base colour over the window's background.
    page->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setAutoFillBackground(false);
    // Tab goes through the tab's controls rather than stopping on the scroll area, and scrolls
    // the one it reaches into view.
    scroll_->setFocusPolicy(Qt::NoFocus);
    // scroll_ is the connection's context, so the connection ends with the scroll area. The
    // isAncestorOf check limits scrolling to focus moves inside the tab page. The 12 is the
    // vertical margin kept around the focused control.
    connect(qApp, &QApplication::focusChanged, scroll_, [this](QWidget*, QWidget* now) {
        if (now && scroll_->widget()->isAncestorOf(now)) scroll_->ensureWidgetVisible(now, 0, 12);
    });
    column->addWidget(scroll_, 1);
    return detail;
}

// The badge's theme comes from the snapshot's remaining ratio and its over-quota flag.
void ManagerWindowView::showIdentity() {
    const QuotaSnapshot& snapshot = store_.snapshot();
    badge_->setState(store_.settings(), snapshot,
                     StatusTheme::forRemainingRatio(snapshot.remainingRatio, snapshot.isOverQuota));
}

void ManagerWindowView::showSelectedTab() {
    const ManagerTab selected = store_.selectedManagerTab();
    // Every button is set, so the one selected before is cleared.
    for (SidebarTabButton* button : tabButtons_) button->setSelected(button->tab() == selected);
    // Deleting the old tab also removes it from tabStack_. Any state held only in its controls is
    // lost, while the drafts survive because this view owns them. On the first call tabContent_ is
    // null and the delete does nothing.
    delete tabContent_;
    switch (selected) {
        case ManagerTab::overview: tabContent_ = new OverviewTab(store_, drafts_, resetCapsulePosition_); break;
        case ManagerTab::quota: tabContent_ = new QuotaTab(store_, drafts_); break;
        case ManagerTab::appearance: tabContent_ = new AppearanceTab(store_); break;
        case ManagerTab::appsAndResources: tabContent_ = new AppsResourcesTab(store_); break;
    }
    // The tab's raw value becomes its object name, for lookup by name.
    tabContent_->setObjectName(QString::fromUtf8(info(selected).rawValue.data()));
    tabStack_->insertWidget(0, tabContent_);
}

// The sync draft is filled by SyncPercentEditor::seed from the store, and launchAtLogin from the
// settings store. Only the tab that exists now was built before seeding, so it alone is told to
// redisplay. OverviewTab's constructor, for one, reads the drafts itself.
void ManagerWindowView::seed() {
    SyncPercentEditor::seed(drafts_.sync, store_);
    drafts_.launchAtLogin = store_.settingsStore().launchAtLoginEnabled();
    if (auto* quota = qobject_cast<QuotaTab*>(tabContent_)) quota->showDraft();
    if (auto* overview = qobject_cast<OverviewTab*>(tabContent_)) overview->showDraft();
}

void ManagerWindowView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Seeded once, when first on screen; later showings keep what the user left on the controls.
    if (seeded_) return;
    seeded_ = true;
    seed();
}

void ManagerWindowView::mousePressEvent(QMouseEvent* event) {
    // startSystemMove hands the drag to the window system. If it fails, or the window has no
    // native handle yet, the press goes to the default handler. Presses reach here from child
    // widgets only when a child ignores them.
    QWindow* handle = window()->windowHandle();
    if (event->button() == Qt::LeftButton && handle && handle->startSystemMove()) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

// Fills the whole widget because the page and the scroll viewport paint no background of their
// own.
void ManagerWindowView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ViewColors::windowBackground(palette()));
}

}  // namespace halvorn
