#pragma once

#include <QMargins>
#include <QString>
#include <QWidget>

#include "components/GlassButton.h"
#include "components/SyncDraft.h"
#include "components/TextLine.h"

class QHBoxLayout;
class QSlider;

namespace halvorn {

class AppStateStore;

// The row that calibrates the quota to the client's own figure: a prompt, a 0...100 slider, the
// chosen percent and the button that applies it through the store. The popover's editor and the
// console's sync row are this one component in two looks. It shows a draft its owner keeps (the
// console keeps it across its tabs), writes the user's moves into it, and replaces a stand-in
// value with the first scanned snapshot's share. The button stays off until a scan has ended, so
// the placeholder's 100 % can never be applied.
class SyncPercentEditor : public QWidget {
    Q_OBJECT

public:
    struct Look {
        const char* name;
        QMargins margins;
        int spacing;
        QString prompt;
        double promptSize;
        FontWeight promptWeight;
        TextLine::ColorFromPalette promptColor;
        int sliderHeight;  // 0: the style's own
        double valueSize;
        FontWeight valueWeight;
        int valueWidth;  // wider only where the desktop's font needs it for "100%"
        QString applyTitle;
        const char* applyName;
        GlassButton::ControlSize applySize;
        double applyTitleSize;  // 0: the button's own font
        FontWeight applyTitleWeight;
        bool applyProminent;
    };
    static Look popoverLook();  // "同步当前剩余" … "应用"
    static Look consoleLook();  // "当前实际剩余" … "立即同步"

    SyncPercentEditor(AppStateStore& store, SyncDraft& draft, const Look& look, QWidget* parent = nullptr);

    // Seeds `draft` from the store's snapshot, noting whether a scan produced it.
    static void seed(SyncDraft& draft, const AppStateStore& store);

    // Shows the draft again after its owner changed it.
    void showDraft();
    // Appends a control after the apply button, in the row's spacing.
    void addTrailing(QWidget* widget);

    QSlider* slider() const { return slider_; }
    TextLine* value() const { return value_; }
    GlassButton* applyButton() const { return apply_; }

signals:
    // After the draft's percent went to the store.
    void applied();

private:
    void followStore();

    AppStateStore& store_;
    SyncDraft& draft_;
    QHBoxLayout* row_ = nullptr;
    QSlider* slider_ = nullptr;
    TextLine* value_ = nullptr;
    GlassButton* apply_ = nullptr;
};

}  // namespace halvorn
