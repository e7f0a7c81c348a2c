#pragma once

#include <array>
#include <functional>

#include <QWidget>

#include "ConsoleDrafts.h"
#include "ManagerTab.h"
#include "components/StatusTheme.h"

class QScrollArea;
class QVBoxLayout;

namespace halvorn {

class AppStateStore;
class MainIconPreviewBadge;
class PreviewBanner;
class SidebarTabButton;
class StatusCard;

// The console's content: a 204-wide sidebar (identity, the four tabs, the status card) beside
// the detail column (the live status-image preview above the selected tab, which scrolls).
// It reads the store, follows its change signals and acts only through it; its own state is
// the sync slider's percent and the launch-at-login switch, seeded when it first comes on screen.
class ManagerWindowView : public QWidget {
    Q_OBJECT

public:
    static constexpr int minimumWidth = 720;
    static constexpr int minimumHeight = 480;
    static constexpr int sidebarWidth = 204;

    // `resetCapsulePosition` is what the overview tab's "重置悬浮条位置" does.
    ManagerWindowView(AppStateStore& store, std::function<void()> resetCapsulePosition, QWidget* parent = nullptr);

    const ConsoleDrafts& drafts() const { return drafts_; }
    bool isSeeded() const { return seeded_; }
    SidebarTabButton* tabButton(ManagerTab tab) const { return tabButtons_[static_cast<size_t>(tab)]; }
    StatusCard* statusCard() const { return statusCard_; }
    PreviewBanner* previewBanner() const { return banner_; }
    QScrollArea* scrollArea() const { return scroll_; }
    // The selected tab's content.
    QWidget* tabContent() const { return tabContent_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // A press on the background (anything that is not a control) moves the window.
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* buildSidebar();
    QWidget* buildDetail();
    void showSelectedTab();
    void showIdentity();
    void seed();

    AppStateStore& store_;
    std::function<void()> resetCapsulePosition_;
    ConsoleDrafts drafts_;
    bool seeded_ = false;
    std::array<SidebarTabButton*, 4> tabButtons_{};
    MainIconPreviewBadge* badge_ = nullptr;
    StatusCard* statusCard_ = nullptr;
    PreviewBanner* banner_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* tabStack_ = nullptr;
    QWidget* tabContent_ = nullptr;
};

}  // namespace halvorn
