/*
 * Shows whether the status bar enhancement is on, with a coloured dot, a line of text and one
 * master button. That button turns everything off when any surface is showing, or turns the status
 * bar on when none is. The buttons only call SettingsStore methods; the settingsChanged signal
 * that follows reruns showSettings, which sets the dot, the text and which button is visible.
 * Palette changes rerun showSettings as well, so the dot colour follows the appearance.
 */
#include "StatusCard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "AppStateStore.h"
#include "ViewColors.h"
#include "components/GlassButton.h"
#include "components/StatusDot.h"
#include "components/TextLine.h"

namespace halvorn {

namespace {

QColor systemGreen(const QPalette& palette) {
    // The green is one of two fixed colours chosen by isDarkAppearance, so it has to be picked
    // again whenever the palette changes.
    return ViewColors::isDarkAppearance(palette) ? QColor(48, 209, 88) : QColor(52, 199, 89);
}

GlassButton* masterButton(const char* name, const QString& title, const char* symbol, FontWeight weight) {
    auto* button = new GlassButton(title, GlassButton::ControlSize::small);
    button->setObjectName(QString::fromLatin1(name));
    button->setTitleFont(11.5, weight);
    button->setSymbol(symbol, 11.5, weight);
    // The Expanding width lets whichever button is visible fill the card.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

}  // namespace

StatusCard::StatusCard(AppStateStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    auto* stateRow = new QHBoxLayout;
    stateRow->setSpacing(6);
    dot_ = new StatusDot;
    stateRow->addWidget(dot_, 0, Qt::AlignVCenter);
    stateText_ = new TextLine(11, FontWeight::medium, ViewColors::label);
    stateText_->setObjectName(QStringLiteral("statusCardText"));
    // The Ignored width lets a long state text be cut instead of widening the card.
    stateText_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    stateRow->addWidget(stateText_, 1, Qt::AlignVCenter);
    column->addLayout(stateRow);

    disableButton_ = masterButton("disableAllButton", QCoreApplication::translate("Console", "停用并恢复原状"), "power",
                                  FontWeight::medium);
    connect(disableButton_, &QAbstractButton::clicked, this,
            [this] { store_.settingsStore().disableAllAndRestoreSystemState(); });
    column->addWidget(disableButton_);
    enableButton_ = masterButton("enableStatusBarButton", QCoreApplication::translate("Console", "启用状态栏增强"),
                                 "sparkles", FontWeight::semibold);
    enableButton_->setProminent(true);
    connect(enableButton_, &QAbstractButton::clicked, this,
            [this] { store_.settingsStore().setStatusBarEnabled(true); });
    column->addWidget(enableButton_);

    connect(&store_.settingsStore(), &SettingsStore::settingsChanged, this, &StatusCard::showSettings);
    // Runs once here so the card is correct before the first settings change.
    showSettings();
}

void StatusCard::showSettings() {
    const QuotaSettings& settings = store_.settings();
    const bool enabled = settings.isStatusBarEnabled;
    dot_->setState(enabled, enabled ? systemGreen(palette()) : ViewColors::secondaryLabel(palette()));
    stateText_->setText(enabled ? QCoreApplication::translate("Console", "状态栏增强已启用")
                                : QCoreApplication::translate("Console", "已恢复系统默认状态栏"));
    stateText_->setColor(enabled ? TextLine::ColorFromPalette(ViewColors::label)
                                 : TextLine::ColorFromPalette(ViewColors::secondaryLabel));
    // Exactly one button is visible. The text follows only isStatusBarEnabled, so with the status
    // bar off and the floating HUD on, the text reads as restored while the disable button shows.
    const bool anySurface = settings.isStatusBarEnabled || settings.showFloatingHUD;
    disableButton_->setVisible(anySurface);
    enableButton_->setVisible(!anySurface);
}

void StatusCard::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The dot's green has a light and a dark variant.
    if (event->type() == QEvent::PaletteChange) showSettings();
}

void StatusCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ViewColors::withAlpha(ViewColors::quaternaryFill(palette()), 0.4));
    // Unlike SectionCard, there is no border here, only the fill at 40% opacity with a corner
    // radius of 14.
    painter.drawRoundedRect(QRectF(rect()), 14, 14);
}

}  // namespace halvorn
