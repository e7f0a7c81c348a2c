/*
 * Builds the capsule's row of widgets from the store's settings and visible applications, keeps
 * its figures current and paints the capsule behind it. Settings and application changes go
 * through contentChanged, which rebuilds the row only when they differ from what was last shown.
 * Snapshot and metric changes only refresh the texts through showFigures. Both paths end in
 * placeRow, which sizes the row to its content, centres it and signals when its geometry moved.
 * paintEvent reads the same capsuleRect, so the background and the row share one rectangle.
 */
#include "capsule/CapsuleView.h"

#include <cmath>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "AppStateStore.h"
#include "ViewColors.h"
#include "capsule/CapsuleAppStrip.h"
#include "capsule/CapsuleDivider.h"
#include "capsule/CapsuleSymbolButton.h"
#include "components/GlassStyle.h"
#include "components/MainIconPreviewBadge.h"
#include "components/TextLine.h"
#include "model/StatusFigures.h"

namespace halvorn {

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

// Created without a parent; adding it to the row's layout reparents it to the row, which then owns
// it.
TextLine* figureText(const char* name, double size, FontWeight weight, TextLine::ColorFromPalette color) {
    auto* line = new TextLine(size, weight, std::move(color));
    line->setObjectName(QString::fromLatin1(name));
    // Laid out at its full width: the figures are never cut short; and tabular, so the capsule,
    // sized to its content, keeps its width as they change.
    line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    line->setTabularDigits(true);
    return line;
}

QPainterPath capsulePath(const QRectF& rect) {
    QPainterPath path;
    // A radius of half the height turns the rectangle into a stadium: a 36-high capsule has
    // 18-point round ends.
    const double radius = rect.height() / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

}  // namespace

double CapsuleView::itemSpacing(BarDensity density) {
    switch (density) {
        case BarDensity::compact: return 6;
        case BarDensity::regular: return 8;
        case BarDensity::relaxed: return 11;
    }
    // Reached only for a density outside the three cases, and it matches regular.
    return 8;
}

double CapsuleView::appSpacing(BarDensity density) { return appIconSpacing(density); }

QColor CapsuleView::secondaryText(const QPalette& palette) {
    return ViewColors::withAlpha(ViewColors::label(palette), ViewColors::isDarkAppearance(palette) ? 0.78 : 0.7);
}

CapsuleView::CapsuleView(AppStateStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName(QStringLiteral("CapsuleView"));
    connect(&store_.settingsStore(), &SettingsStore::settingsChanged, this, &CapsuleView::contentChanged);
    // Sent on every focus change: most leave the visible applications as they were.
    connect(&store_.applications(), &RunningAppsTracker::runningAppsChanged, this, &CapsuleView::contentChanged);
    // Figures change far more often than settings, so these signals skip the comparison and only
    // refresh the texts.
    connect(&store_, &AppStateStore::snapshotChanged, this, &CapsuleView::showFigures);
    connect(&store_, &AppStateStore::systemMetricsChanged, this, &CapsuleView::showFigures);
    rebuild();
}

void CapsuleView::contentChanged() {
    // Comparing against the copies that rebuild keeps means that when nothing visible changed, the
    // buttons survive and only the texts and position are refreshed.
    if (shownSettings_ == store_.settings() && shownApps_ == store_.applications().visibleBarApps()) {
        showFigures();
        return;
    }
    rebuild();
}

void CapsuleView::rebuild() {
    // The old row goes later: this may run inside one of its buttons' click handlers.
    if (row_) {
        row_->hide();
        row_->deleteLater();
    }
    // Every pointer is cleared first, so showFigures and the accessors see null for parts the new
    // settings leave out, not widgets of the row about to be deleted.
    mainIcon_ = nullptr;
    quotaText_ = cpuText_ = memoryText_ = nullptr;
    divider_ = nullptr;
    apps_ = nullptr;

    const QuotaSettings& settings = store_.settings();
    shownSettings_ = settings;
    shownApps_ = store_.applications().visibleBarApps();
    // One clamped size serves both the main icon badge and each application icon, so their heights
    // match.
    const double s = settings.clampedIconSize();
    row_ = new QWidget(this);
    row_->setObjectName(QStringLiteral("capsuleRow"));
    rowLayout_ = new QHBoxLayout(row_);
    rowLayout_->setContentsMargins(rowInset, 0, rowInset, 0);
    rowLayout_->setSpacing(static_cast<int>(std::lround(itemSpacing(settings.barDensity))));

    if (settings.showMainIcon) {
        mainIcon_ = new MainIconPreviewBadge(s);
        rowLayout_->addWidget(mainIcon_, 0, Qt::AlignVCenter);
    }
    if (settings.showQuotaInBar) {
        quotaText_ = figureText("quotaText", 12, FontWeight::semibold, ViewColors::label);
        rowLayout_->addWidget(quotaText_, 0, Qt::AlignVCenter);
    }
    if (settings.showResourcesInBar) {
        // A nested layout rather than a widget: a new text then widens the row at once.
        auto* pair = new QHBoxLayout;
        pair->setSpacing(4);
        cpuText_ = figureText("cpuText", 10.5, FontWeight::medium, secondaryText);
        memoryText_ = figureText("memoryText", 10.5, FontWeight::medium, secondaryText);
        pair->addWidget(cpuText_);
        pair->addWidget(memoryText_);
        rowLayout_->addLayout(pair);
    }
    const std::vector<RunningAppItem>& visible = shownApps_;
    // The divider and the strip appear together and only when at least one application is visible,
    // so divider_ and apps_ are either both null or both set.
    if (!visible.empty()) {
        divider_ = new CapsuleDivider;
        rowLayout_->addWidget(divider_, 0, Qt::AlignVCenter);
        apps_ = new CapsuleAppStrip(visible, s, appSpacing(settings.barDensity));
        connect(apps_, &CapsuleAppStrip::clicked, this,
                [this](const RunningAppItem& item) { store_.applications().activateApp(item); });
        rowLayout_->addWidget(apps_, 0, Qt::AlignVCenter);
    }
    consoleButton_ = new CapsuleSymbolButton("slider.horizontal.3", 10.5, FontWeight::medium);
    consoleButton_->setObjectName(QStringLiteral("consoleButton"));
    consoleButton_->setToolTip(QCoreApplication::translate("Capsule", consoleToolTip));
    consoleButton_->setAccessibleName(consoleButton_->toolTip());
    connect(consoleButton_, &QAbstractButton::clicked, this, &CapsuleView::openManagerRequested);
    rowLayout_->addWidget(consoleButton_, 0, Qt::AlignVCenter);

    // The texts are set before the row is shown and placed, so the first size it reports already
    // includes the figures.
    showFigures();
    row_->show();
    placeRow();
}

void CapsuleView::showFigures() {
    const QuotaSnapshot& snapshot = store_.snapshot();
    const DisplayFigures figures = DisplayFigures::of(snapshot, store_.systemMetrics());
    theme_ = StatusTheme::forRemainingRatio(snapshot.remainingRatio, snapshot.isOverQuota);
    if (mainIcon_) mainIcon_->setState(store_.settings(), snapshot, theme_);
    if (quotaText_) quotaText_->setText(text(StatusFigures::formattedQuota(figures, store_.settings().quotaBarFormat)));
    if (cpuText_) cpuText_->setText(text(StatusFigures::stackedCpuLine(figures)));
    if (memoryText_) memoryText_->setText(text(StatusFigures::stackedMemoryLine(figures)));
    // Fixed-width texts can widen or narrow the row when their content changes, so the row is
    // placed again.
    placeRow();
}

void CapsuleView::placeRow() {
    if (!row_) return;
    // Makes the layout recompute now, so sizeHint reflects the text just set rather than the
    // previous width.
    rowLayout_->activate();
    const QRect before = row_->geometry();
    row_->setGeometry(capsuleRect());
    // The view repaints and signals only on a real change, so figure updates that keep the width
    // cost no background repaint.
    if (row_->geometry() != before) {
        update();
        emit capsuleGeometryChanged();
    }
}

void CapsuleView::setOpaqueBackground(bool opaque) {
    if (opaque_ == opaque) return;
    opaque_ = opaque;
    update();
}

QRect CapsuleView::capsuleRect() const {
    if (!row_) return {};
    // As wide as its content, centred in the view.
    const int rowWidth = row_->sizeHint().width();
    // Integer division does the centring: a 301-wide row in a 320-wide view starts at x 9 and
    // leaves 10 on the right.
    return {(width() - rowWidth) / 2, (height() - rowHeight) / 2, rowWidth, rowHeight};
}

QRegion CapsuleView::capsuleRegion() const {
    const QRect capsule = capsuleRect();
    if (capsule.isEmpty()) return {};
    // The curved path is flattened to a polygon and then to integer points, so the mask follows
    // the round ends.
    return QRegion(capsulePath(capsule).toFillPolygon().toPolygon(), Qt::WindingFill);
}

void CapsuleView::resizeEvent(QResizeEvent*) { placeRow(); }

void CapsuleView::paintEvent(QPaintEvent*) {
    // The half-pixel inset keeps the 1-wide edge stroke drawn on this path inside capsuleRect.
    const QRectF capsule = QRectF(capsuleRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (capsule.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const bool dark = ViewColors::isDarkAppearance(pal);
    const QPainterPath path = capsulePath(capsule);
    const QColor base = ViewColors::windowBackground(pal);
    if (opaque_) {
        painter.fillPath(path, base);
    } else {
        const double scale = devicePixelRatioF();
        // The shadow is re-rendered only when the capsule rectangle changes or the view's pixel
        // size at the current scale does, which includes a move to a screen of another scale.
        if (shadowRect_ != capsuleRect() || shadowImage_.size() != size() * scale) {
            shadowRect_ = capsuleRect();
            shadowImage_ = shadow.render(path, size(), scale);
        }
        painter.drawImage(QPointF(0, 0), shadowImage_);
        // Glass: the window colour, see-through enough to hint at what lies below and opaque
        // enough that the texts read over a white window as over a dark one; lit at the top.
        QLinearGradient glass(capsule.topLeft(), capsule.bottomLeft());
        glass.setColorAt(0, ViewColors::withAlpha(base.lighter(dark ? 130 : 104), dark ? 0.92 : 0.9));
        glass.setColorAt(1, ViewColors::withAlpha(base, dark ? 0.88 : 0.86));
        painter.fillPath(path, glass);
    }
    // The edge is drawn in both modes, after the fill so the fill cannot cover it.
    painter.setPen(QPen(GlassStyle::windowEdgeColor(pal), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

}  // namespace halvorn
