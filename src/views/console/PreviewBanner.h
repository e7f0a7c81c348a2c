#pragma once

#include <QWidget>

#include "components/StatusTheme.h"

namespace halvorn {

class AppStateStore;
class MockMenuBar;
class TextLine;

// The top of the console's detail column: the live status image, composed from the store exactly
// as the status item shows it, in a pretend menu bar, under a caption that says whether the real
// item is mounted. It is drawn also while the status item is off.
class PreviewBanner : public QWidget {
    Q_OBJECT

public:
    explicit PreviewBanner(AppStateStore& store, QWidget* parent = nullptr);

    MockMenuBar* menuBar() const { return menuBar_; }
    TextLine* mountState() const { return mountState_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();

    AppStateStore& store_;
    TextLine* mountState_ = nullptr;
    MockMenuBar* menuBar_ = nullptr;
    StatusTheme theme_;
};

}  // namespace halvorn
