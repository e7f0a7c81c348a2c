#pragma once

#include <vector>

#include <QWidget>

#include "model/ConversationSummary.h"

class QSlider;
class QVBoxLayout;

namespace halvorn {

class AppStateStore;
class BudgetSlider;
class GlassButton;
class GlidingSegmentedControl;
class SectionCard;
class SpecularRingGauge;
class SyncPercentEditor;
class TextLine;
struct ConsoleDrafts;

// The quota tab: how the quota reads in the bar, calibration against the client's own figure,
// the subscription tier with its five-hour pool, and the conversations that used the window.
// Every change goes through the store.
class QuotaTab : public QWidget {
    Q_OBJECT

public:
    QuotaTab(AppStateStore& store, ConsoleDrafts& drafts, QWidget* parent = nullptr);

    GlidingSegmentedControl* formatControl() const { return formatControl_; }
    SpecularRingGauge* gauge() const { return gauge_; }
    TextLine* actualTokensLine() const { return actualTokensLine_; }
    TextLine* breakdownLine() const { return breakdownLine_; }
    TextLine* periodsLine() const { return periodsLine_; }
    // At the current burn rate, when the five-hour window would be used up.
    TextLine* timeToLimitLine() const { return timeToLimitLine_; }
    SyncPercentEditor* syncEditor() const { return syncEditor_; }
    QSlider* syncSlider() const;
    TextLine* syncValue() const;
    GlassButton* syncButton() const;
    GlassButton* clearButton() const { return clearButton_; }
    GlidingSegmentedControl* tierControl() const { return tierControl_; }
    QWidget* budgetRow() const { return budgetRow_; }
    BudgetSlider* budgetSlider() const { return budgetSlider_; }
    TextLine* budgetValue() const { return budgetValue_; }
    // Absent while there are no recent conversations.
    SectionCard* conversationsCard() const { return conversationsCard_; }

    // Re-reads the console's sync draft after it was seeded.
    void showDraft();

private:
    QWidget* buildFormatCard();
    QWidget* buildCalibrationCard();
    void showSnapshot();
    void showSettings();
    void showConversations();
    void chooseTier(int index);

    AppStateStore& store_;
    ConsoleDrafts& drafts_;
    QVBoxLayout* stack_ = nullptr;
    GlidingSegmentedControl* formatControl_ = nullptr;
    SpecularRingGauge* gauge_ = nullptr;
    TextLine* actualTokensLine_ = nullptr;
    TextLine* breakdownLine_ = nullptr;
    TextLine* periodsLine_ = nullptr;
    TextLine* timeToLimitLine_ = nullptr;
    SyncPercentEditor* syncEditor_ = nullptr;
    GlassButton* clearButton_ = nullptr;
    GlidingSegmentedControl* tierControl_ = nullptr;
    QWidget* budgetRow_ = nullptr;
    BudgetSlider* budgetSlider_ = nullptr;
    TextLine* budgetValue_ = nullptr;
    SectionCard* conversationsCard_ = nullptr;
    std::vector<ConversationSummary> shownConversations_;
};

}  // namespace halvorn
