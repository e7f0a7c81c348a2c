#pragma once

#include <functional>

#include <QWidget>

namespace halvorn {

class TextLine;
class ToggleSwitch;

// A row with a title, a subtitle and a switch bound two ways: the switch shows what `get`
// reads, and a click hands the new value to `set` once. `refresh` re-reads after the bound
// value changed elsewhere, without calling `set`.
class ToggleRow : public QWidget {
    Q_OBJECT

public:
    struct Binding {
        std::function<bool()> get;
        std::function<void(bool)> set;
    };

    ToggleRow(const QString& title, const QString& subtitle, Binding isOn, QWidget* parent = nullptr);

    void refresh();
    bool isOn() const;
    ToggleSwitch* toggle() const { return switch_; }
    QString title() const;

private:
    Binding isOn_;
    TextLine* title_ = nullptr;
    ToggleSwitch* switch_ = nullptr;
};

}  // namespace halvorn
