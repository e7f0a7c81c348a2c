/*
 * Builds the quota tab from two fixed SectionCards and a conversations card that appears only when
 * there are conversations. The first card holds the display format, a ring gauge and figure lines;
 * the second holds the sync editor, the tier and the custom budget. No control writes to another
 * widget directly: each one calls updateSettings or another SettingsStore method, and the
 * settingsChanged or snapshotChanged signal that follows runs showSettings or showSnapshot to
 * redraw. showSnapshot also rebuilds the conversations card, which always goes last in stack_.
 */
#include "QuotaTab.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "AppStateStore.h"
#include "BudgetSlider.h"
#include "ConsoleDrafts.h"
#include "ConsoleTexts.h"
#include "CoreText.h"
#include "QtText.h"
#include "SectionCard.h"
#include "TabularDigits.h"
#include "ViewColors.h"
#include "components/GlassButton.h"
#include "components/GlidingSegmentedControl.h"
#include "components/HairlineDivider.h"
#include "components/SpecularRingGauge.h"
#include "components/SyncPercentEditor.h"
#include "components/TextLine.h"
#include "model/StatusFigures.h"

namespace halvorn {

namespace {

// A figure of fixed width with its text at the trailing edge, so the row does not shift as it
// changes. The box is `width` wide, or as wide as `widest` needs where the desktop's font is
// wider than the one the width was chosen for, so the figure is never cut.
TextLine* figure(const char* name, double size, FontWeight weight, int width, const QString& widest) {
    auto* line = figureLine(name, size, weight, ViewColors::label);
    // Worked example: if widest measures 49.3 in the desktop font, ceil gives 50 and the extra
    // pixel 51, so the requested 52 wins; at 55.2 the box grows to 57.
    const double needed = TabularDigits::width(widest, QFontMetricsF(line->textFont()));
    line->setFixedWidth(std::max(width, static_cast<int>(std::ceil(needed)) + 1));
    // Right alignment keeps the last digit of a shorter value where the widest value would end.
    line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return line;
}

}  // namespace

QuotaTab::QuotaTab(AppStateStore& store, ConsoleDrafts& drafts, QWidget* parent)
    : QWidget(parent), store_(store), drafts_(drafts) {
    stack_ = new QVBoxLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(14);
    // Both cards are built before any signal is connected and before any show method runs, because
    // those methods dereference the widgets the builders create.
    stack_->addWidget(buildFormatCard());
    stack_->addWidget(buildCalibrationCard());

    connect(&store_, &AppStateStore::snapshotChanged, this, &QuotaTab::showSnapshot);
    connect(&store_.settingsStore(), &SettingsStore::settingsChanged, this, &QuotaTab::showSettings);
    // Fills the tab in this order: the snapshot, which may append the conversations card after the
    // two fixed cards, then the settings, then the sync draft.
    showSnapshot();
    showSettings();
    showDraft();
}

QWidget* QuotaTab::buildFormatCard() {
    auto* card = new SectionCard(
        QCoreApplication::translate("Console", "状态栏额度显示格式"),
        QCoreApplication::translate("Console", "统计精确真实 Token（新输入 + 输出），不把重复缓存命中混入消耗"));
    formatControl_ = new GlidingSegmentedControl;
    formatControl_->setObjectName(QStringLiteral("formatControl"));
    formatControl_->setAccessibleName(QCoreApplication::translate("Console", "状态栏额度显示格式"));
    QStringList labels;
    // The labels follow allCases order, so a segment index is a position in allCases.
    for (QuotaBarFormat format : allCases<QuotaBarFormat>()) labels << coreText(displayName(format));
    formatControl_->setItems(labels);
    connect(formatControl_, &GlidingSegmentedControl::activated, this, [this](int index) {
        store_.settingsStore().updateSettings(
            [&](QuotaSettings& s) { s.quotaBarFormat = allCases<QuotaBarFormat>()[static_cast<size_t>(index)]; });
    });
    card->content()->addWidget(formatControl_);

    auto* summary = new QHBoxLayout;
    summary->setContentsMargins(0, 4, 0, 0);
    summary->setSpacing(14);
    gauge_ = new SpecularRingGauge(68);
    summary->addWidget(gauge_, 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    actualTokensLine_ = figureLine("actualTokensLine", 13, FontWeight::semibold, ViewColors::label);
    breakdownLine_ = figureLine("breakdownLine", 11, FontWeight::regular, ViewColors::secondaryLabel);
    periodsLine_ = figureLine("periodsLine", 11, FontWeight::regular, ViewColors::secondaryLabel);
    timeToLimitLine_ = figureLine("timeToLimitLine", 11, FontWeight::regular, ViewColors::secondaryLabel);
    for (TextLine* line : {actualTokensLine_, breakdownLine_, periodsLine_, timeToLimitLine_}) {
        // The Ignored horizontal policy lets a long text be cut instead of widening the card.
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        lines->addWidget(line);
    }
    summary->addLayout(lines, 1);
    card->content()->addLayout(summary);
    return card;
}

QWidget* QuotaTab::buildCalibrationCard() {
    auto* card = new SectionCard(
        QCoreApplication::translate("Console", "与 Morvanta 客户端精准同步校准"),
        QCoreApplication::translate(
            "Console", "在 Morvanta 客户端设置中查看当前剩余百分比并同步，之后每步真实消耗都会按增量精准扣减"));

    // The editor works on drafts_.sync, the console's shared sync draft, rather than on the
    // store's settings.
    syncEditor_ = new SyncPercentEditor(store_, drafts_.sync, SyncPercentEditor::consoleLook());
    clearButton_ = new GlassButton(QCoreApplication::translate("Console", "清除"), GlassButton::ControlSize::small);
    clearButton_->setObjectName(QStringLiteral("clearButton"));
    // Clearing goes through the store. The button is shown only while snapshot.isCalibrated holds,
    // as set in showSnapshot.
    connect(clearButton_, &QAbstractButton::clicked, this, [this] { store_.settingsStore().clearSyncCalibration(); });
    syncEditor_->addTrailing(clearButton_);
    card->content()->addWidget(syncEditor_);

    card->content()->addWidget(new HairlineDivider(0.15));

    auto* tier = new QVBoxLayout;
    tier->setSpacing(6);
    tier->addWidget(textLine("tierCaption", 11.5, FontWeight::medium, ViewColors::secondaryLabel,
                             QCoreApplication::translate("Console", "订阅档位与 5 小时参考池上限")));
    tierControl_ = new GlidingSegmentedControl;
    tierControl_->setObjectName(QStringLiteral("tierControl"));
    tierControl_->setAccessibleName(QCoreApplication::translate("Console", "订阅档位与 5 小时参考池上限"));
    QStringList labels;
    for (QuotaPreset preset : allCases<QuotaPreset>()) labels << coreText(shortName(preset));
    tierControl_->setItems(labels);
    // Handled by chooseTier rather than an inline lambda because choosing a fixed tier also
    // rewrites the custom budget.
    connect(tierControl_, &GlidingSegmentedControl::activated, this, &QuotaTab::chooseTier);
    tier->addWidget(tierControl_);

    budgetRow_ = new QWidget;
    budgetRow_->setObjectName(QStringLiteral("budgetRow"));
    auto* budget = new QHBoxLayout(budgetRow_);
    budget->setContentsMargins(0, 0, 0, 0);
    budget->addWidget(textLine("budgetCaption", 11.5, FontWeight::regular, ViewColors::secondaryLabel,
                               QCoreApplication::translate("Console", "自定义 5h Token 上限")),
                      0, Qt::AlignVCenter);
    budgetSlider_ = new BudgetSlider;
    budgetSlider_->setObjectName(QStringLiteral("budgetSlider"));
    budgetSlider_->setAccessibleName(QCoreApplication::translate("Console", "自定义 5h Token 上限"));
    connect(budgetSlider_, &BudgetSlider::millionsChosen, this, [this](double millions) {
        store_.settingsStore().updateSettings(
            [&](QuotaSettings& s) { s.customBudget5h = ConsoleTexts::budgetForSliderValue(millions); });
    });
    budget->addWidget(budgetSlider_, 1, Qt::AlignVCenter);
    // The compact text for 250000000 tokens sets the smallest width the figure box may take.
    budgetValue_ = figure("budgetValue", 12, FontWeight::semibold, 52, ConsoleTexts::compactTokens(250000000));
    budget->addWidget(budgetValue_, 0, Qt::AlignVCenter);
    tier->addWidget(budgetRow_);
    card->content()->addLayout(tier);
    return card;
}

void QuotaTab::chooseTier(int index) {
    // The rule that an enum value must equal its position in allCases holds for QuotaPreset too,
    // since showSettings casts the preset back to an index.
    const QuotaPreset tier = allCases<QuotaPreset>()[static_cast<size_t>(index)];
    store_.settingsStore().updateSettings([&](QuotaSettings& s) { s.preset = tier; });
    // Choosing custom changes only the preset and keeps whatever customBudget5h already holds.
    if (tier == QuotaPreset::custom) return;
    // A fixed tier also moves the custom budget to its pool, so "custom" starts from there.
    store_.settingsStore().updateSettings([&](QuotaSettings& s) { s.customBudget5h = defaultBudget(tier); });
}

QSlider* QuotaTab::syncSlider() const { return syncEditor_->slider(); }

TextLine* QuotaTab::syncValue() const { return syncEditor_->value(); }

GlassButton* QuotaTab::syncButton() const { return syncEditor_->applyButton(); }

void QuotaTab::showDraft() { syncEditor_->showDraft(); }

void QuotaTab::showSnapshot() {
    const QuotaSnapshot& snapshot = store_.snapshot();
    // The theme is recomputed for each snapshot from the remaining ratio and the over-quota flag,
    // and the gauge is coloured with it.
    const StatusTheme theme = StatusTheme::forRemainingRatio(snapshot.remainingRatio, snapshot.isOverQuota);
    gauge_->setState(snapshot.remainingRatio, snapshot.isOverQuota, theme);
    actualTokensLine_->setText(ConsoleTexts::actualTokensLine(snapshot));
    breakdownLine_->setText(ConsoleTexts::breakdownLine(snapshot));
    periodsLine_->setText(ConsoleTexts::periodsLine(snapshot));
    timeToLimitLine_->setText(
        QString::fromStdString(StatusFigures::timeToLimitText(snapshot.secondsUntilLimit, translatedCoreText)));
    clearButton_->setVisible(snapshot.isCalibrated);
    // Runs last, so the conversations card is checked against the snapshot just shown.
    showConversations();
}

void QuotaTab::showSettings() {
    const QuotaSettings& settings = store_.settings();
    // The controls are set from the settings here, so they stay in step when the settings change
    // elsewhere, including through chooseTier's second update.
    formatControl_->setCurrentIndex(static_cast<int>(settings.quotaBarFormat));
    tierControl_->setCurrentIndex(static_cast<int>(settings.preset));
    budgetRow_->setVisible(settings.preset == QuotaPreset::custom);
    // The slider and the value line are refreshed even while the row is hidden, so the row already
    // shows the current budget when custom is chosen.
    budgetSlider_->setMillions(ConsoleTexts::budgetSliderValue(settings.customBudget5h));
    budgetValue_->setText(ConsoleTexts::compactTokens(settings.customBudget5h));
}

void QuotaTab::showConversations() {
    const auto& conversations = store_.snapshot().recentConversations;
    // Most snapshots (a budget being dragged, a resource sample) leave the list as it was.
    if (conversationsCard_ && conversations == shownConversations_) return;
    shownConversations_ = conversations;
    // Deleting the card also takes it out of stack_, so a rebuilt card is appended after the two
    // fixed cards again.
    delete conversationsCard_;
    conversationsCard_ = nullptr;
    // No card is built for an empty list, so conversationsCard() returns null.
    if (conversations.empty()) return;
    conversationsCard_ = new SectionCard(QCoreApplication::translate("Console", "最近活跃会话明细"),
                                         QCoreApplication::translate("Console", "按真实新增输入与输出 Token 排序"));
    conversationsCard_->setObjectName(QStringLiteral("conversationsCard"));
    for (const ConversationSummary& conversation : conversations) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* title = textLine("conversationTitle", 12, FontWeight::medium, ViewColors::label,
                               QString::fromStdString(conversation.title));
        // The title takes the stretch and ignores its text width, so a long title is cut while the
        // model name and token figure keep their natural width.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        row->addWidget(title, 1, Qt::AlignVCenter);
        row->addWidget(textLine("conversationModel", 10.5, FontWeight::regular, ViewColors::secondaryLabel,
                                QString::fromStdString(conversation.modelName)),
                       0, Qt::AlignVCenter);
        row->addWidget(figureLine("conversationTokens", 11.5, FontWeight::semibold, ViewColors::label,
                                  ConsoleTexts::conversationTokens(conversation)),
                       0, Qt::AlignVCenter);
        conversationsCard_->content()->addLayout(row);
    }
    stack_->addWidget(conversationsCard_);
}

}  // namespace halvorn
