#pragma once

#include <functional>
#include <vector>

#include <QWidget>

namespace halvorn {

class AppStateStore;
class GlassButton;
class TextLine;
class ToggleRow;
class ToggleSwitch;
struct ConsoleDrafts;

// The overview tab: the master switches for the status item and the capsule, the modules the
// status item shows, and what happens when the console closes and when the user logs in.
class OverviewTab : public QWidget {
    Q_OBJECT

public:
    // `resetCapsulePosition` moves the capsule back to its default place.
    OverviewTab(AppStateStore& store, ConsoleDrafts& drafts, std::function<void()> resetCapsulePosition,
                QWidget* parent = nullptr);

    // Every ToggleRow of the tab, top to bottom.
    const std::vector<ToggleRow*>& toggleRows() const { return rows_; }
    QWidget* resetPositionRow() const { return resetRow_; }
    GlassButton* resetPositionButton() const { return resetButton_; }
    ToggleSwitch* launchAtLoginSwitch() const { return launchSwitch_; }
    TextLine* launchAtLoginNote() const { return note_; }

    // Re-reads the console's launch-at-login state after it was seeded.
    void showDraft();

private:
    void showSettings();
    void showNote();
    void launchAtLoginChanged(bool value);

    AppStateStore& store_;
    ConsoleDrafts& drafts_;
    std::function<void()> resetCapsulePosition_;
    std::vector<ToggleRow*> rows_;
    QWidget* resetRow_ = nullptr;
    GlassButton* resetButton_ = nullptr;
    ToggleSwitch* launchSwitch_ = nullptr;
    TextLine* note_ = nullptr;
};

}  // namespace halvorn
