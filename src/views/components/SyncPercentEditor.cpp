/*
 * Builds the sync row in one horizontal layout (prompt, slider, fixed-width value and apply
 * button), styled from a Look. The slider writes into the shared draft and the value text shows
 * the draft's percent. The button sends that percent to the settings store and emits applied.
 * followStore runs at construction and on each snapshot or refreshing change, keeping the button
 * and a placeholder draft in step with the store.
 */
#include "components/SyncPercentEditor.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>

#include "AppStateStore.h"
#include "ViewColors.h"
#include "components/SyncTexts.h"

namespace halvorn {

namespace {

// Until the first scan ends the store's snapshot is the placeholder.
bool hasScannedSnapshot(const AppStateStore& store) { return store.lastUpdatedAt().has_value(); }

}  // namespace

// The values follow the Look fields in declaration order.
SyncPercentEditor::Look SyncPercentEditor::popoverLook() {
    return {"syncEditor",
            QMargins(0, 2, 0, 0),
            8,
            QCoreApplication::translate("Components", "同步当前剩余"),
            10.5,
            FontWeight::regular,
            ViewColors::secondaryLabel,
            18,
            11,
            FontWeight::semibold,
            34,
            QCoreApplication::translate("Components", "应用"),
            "applyButton",
            GlassButton::ControlSize::mini,
            10.5,
            FontWeight::semibold,
            false};
}

// A slider height of 0 and a title size of 0 keep the style's slider height and the button's own
// font.
SyncPercentEditor::Look SyncPercentEditor::consoleLook() {
    return {"syncRow",
            QMargins(0, 0, 0, 0),
            10,
            QCoreApplication::translate("Components", "当前实际剩余"),
            12,
            FontWeight::medium,
            ViewColors::label,
            0,
            12.5,
            FontWeight::bold,
            40,
            QCoreApplication::translate("Components", "立即同步"),
            "syncButton",
            GlassButton::ControlSize::small,
            0,
            FontWeight::medium,
            true};
}

SyncPercentEditor::SyncPercentEditor(AppStateStore& store, SyncDraft& draft, const Look& look, QWidget* parent)
    : QWidget(parent), store_(store), draft_(draft) {
    setObjectName(QString::fromLatin1(look.name));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(look.margins);
    row_->setSpacing(look.spacing);
    row_->addWidget(textLine("syncPrompt", look.promptSize, look.promptWeight, look.promptColor, look.prompt), 0,
                    Qt::AlignVCenter);

    slider_ = new QSlider(Qt::Horizontal);
    slider_->setObjectName(QStringLiteral("syncSlider"));
    slider_->setAccessibleName(look.prompt);
    slider_->setRange(0, 100);
    slider_->setSingleStep(1);
    slider_->setPageStep(1);
    if (look.sliderHeight > 0) slider_->setFixedHeight(look.sliderHeight);
    // Every value change reaches the draft as a user move, which stops any later adoption of a
    // scanned share; showDraft blocks this signal for that reason.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        draft_.move(value);
        value_->setText(SyncTexts::percentText(draft_.percent));
    });
    row_->addWidget(slider_, 1, Qt::AlignVCenter);

    // A figure of fixed width with its text at the trailing edge, so the row does not shift as
    // it changes, and never cut where the desktop's font is wider than the one it was set for.
    value_ = figureLine("syncValue", look.valueSize, look.valueWeight, ViewColors::label);
    const double widest = QFontMetricsF(value_->textFont()).horizontalAdvance(QStringLiteral("100%"));
    // At least the look's width, and wider where "100%" needs it: 34 with a 37.2-point "100%"
    // gives 39.
    value_->setFixedWidth(std::max(look.valueWidth, static_cast<int>(std::ceil(widest)) + 1));
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row_->addWidget(value_, 0, Qt::AlignVCenter);

    apply_ = new GlassButton(look.applyTitle, look.applySize);
    apply_->setObjectName(QString::fromLatin1(look.applyName));
    if (look.applyTitleSize > 0) apply_->setTitleFont(look.applyTitleSize, look.applyTitleWeight);
    apply_->setProminent(look.applyProminent);
    connect(apply_, &QAbstractButton::clicked, this, [this] {
        // Applies the draft's percent, which the slider's handler keeps in step.
        store_.settingsStore().syncRemainingPercentage(draft_.percent);
        emit applied();
    });
    row_->addWidget(apply_, 0, Qt::AlignVCenter);

    connect(&store_, &AppStateStore::snapshotChanged, this, &SyncPercentEditor::followStore);
    // A first scan that leaves the figures as they were publishes no snapshot; it still ends.
    connect(&store_, &AppStateStore::isRefreshingChanged, this, &SyncPercentEditor::followStore);
    // followStore comes first so the button state is set; showDraft then shows the draft whether
    // or not adoption already did.
    followStore();
    showDraft();
}

void SyncPercentEditor::seed(SyncDraft& draft, const AppStateStore& store) {
    draft.seed(store.snapshot().remainingRatio, hasScannedSnapshot(store));
}

void SyncPercentEditor::showDraft() {
    {
        const QSignalBlocker quiet(slider_);
        // Clamped to the slider's range before rounding, so 80.6 shows 81 and −5 shows 0, while
        // the draft keeps its own value.
        slider_->setValue(static_cast<int>(std::lround(std::clamp(draft_.percent, 0.0, 100.0))));
    }
    value_->setText(SyncTexts::percentText(draft_.percent));
}

void SyncPercentEditor::addTrailing(QWidget* widget) { row_->addWidget(widget, 0, Qt::AlignVCenter); }

void SyncPercentEditor::followStore() {
    const bool scanned = hasScannedSnapshot(store_);
    // Off while the snapshot is still the placeholder.
    apply_->setEnabled(scanned);
    // Only a draft seeded from the placeholder takes the scanned share; when it does, the slider
    // and text are brought up to date.
    if (scanned && draft_.adoptScanned(store_.snapshot().remainingRatio)) showDraft();
}

}  // namespace halvorn
