#pragma once

#include <QWidget>

namespace halvorn {

class AppStateStore;
class GlassButton;
class StatusDot;
class TextLine;

// The sidebar's bottom card: whether the status item is on (green dot and "状态栏增强已启用", or a
// grey dot and "已恢复系统默认状态栏"), and the master button: "停用并恢复原状" while either surface
// is on, else "启用状态栏增强", which turns the status item back on.
class StatusCard : public QWidget {
    Q_OBJECT

public:
    explicit StatusCard(AppStateStore& store, QWidget* parent = nullptr);

    StatusDot* dot() const { return dot_; }
    TextLine* stateText() const { return stateText_; }
    GlassButton* disableButton() const { return disableButton_; }
    GlassButton* enableButton() const { return enableButton_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showSettings();

    AppStateStore& store_;
    StatusDot* dot_ = nullptr;
    TextLine* stateText_ = nullptr;
    GlassButton* disableButton_ = nullptr;
    GlassButton* enableButton_ = nullptr;
};

}  // namespace halvorn
