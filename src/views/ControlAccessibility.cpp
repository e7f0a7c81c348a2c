/*
 * Gives Qt's accessibility framework interfaces for the custom-painted controls. A factory,
 * installed once, matches a widget's class name and builds the matching interface whenever Qt asks
 * for one. The segmented control's interface creates one interface per segment on demand,
 * registers each with Qt, keeps its Id by index so repeated queries return the same object, and
 * deletes them when it goes. Choice buttons and figures read their state through callbacks on
 * every query, so nothing cached can go stale, and notifyChoiceChanged pushes a state-change event
 * when a choice moves.
 */
#include "ControlAccessibility.h"

#include <functional>
#include <map>

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QPointer>

#include "components/ActivityBarChart.h"
#include "components/GlidingSegmentedControl.h"
#include "components/ResourceBarRow.h"
#include "components/SpecularRingGauge.h"
#include "console/SidebarTabButton.h"
#include "console/SymbolCell.h"

namespace halvorn {

namespace {

// A name the widget was given explicitly wins; an empty one means the fallback is used.
QString nameOf(const QWidget* widget, const QString& fallback) {
    return widget->accessibleName().isEmpty() ? fallback : widget->accessibleName();
}

// One segment of a segmented control: a page tab, selected while it holds the capsule. It lives
// as long as the control's interface, which registered it.
class SegmentAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    SegmentAccessible(GlidingSegmentedControl* control, int index) : control_(control), index_(index) {}

    // The QPointer turns null once the control is deleted, and a shrunken item list leaves the
    // index out of range; either makes the segment invalid. Negative indexes never get this far,
    // because child() rejects them.
    bool isValid() const override { return control_ && index_ < control_->items().size(); }
    // A segment has no QObject of its own, so Qt reaches it only through its parent's child().
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent()->window(); }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(control_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && isValid() ? control_->items()[index_] : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    // segmentRect is in the control's own coordinates; accessibility expects screen coordinates,
    // so the top-left is mapped to global and the size kept.
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect local = control_->segmentRect(index_).toAlignedRect();
        return {control_->mapToGlobal(local.topLeft()), local.size()};
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.selected = control_->currentIndex() == index_;
        s.focusable = true;
        // Focus is reported only on the selected segment, and only while the control itself holds
        // keyboard focus.
        s.focused = s.selected && control_->hasFocus();
        s.invisible = !control_->isVisible();
        s.disabled = !control_->isEnabled();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        // Pressing goes through the control's choose() with this index and is ignored once the
        // segment is invalid.
        if (name == pressAction() && isValid()) control_->choose(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<GlidingSegmentedControl> control_;
    int index_;
};

// The segmented control: a page tab list whose children are its segments.
class SegmentedControlAccessible final : public QAccessibleWidget {
public:
    explicit SegmentedControlAccessible(GlidingSegmentedControl* control)
        : QAccessibleWidget(control, QAccessible::PageTabList) {}
    // Segment interfaces stay in Qt's registry until deleted, so they are removed here together
    // with the control's interface that created them.
    ~SegmentedControlAccessible() override {
        for (const auto& [index, id] : segments_) QAccessible::deleteAccessibleInterface(id);
    }

    // One child per item, so the count follows the item list as it changes.
    int childCount() const override { return static_cast<int>(control()->items().size()); }
    // Segments are created on first request and cached by index, so later calls return the same
    // registered interface. The map is mutable because this lookup is const.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        auto found = segments_.find(index);
        if (found == segments_.end()) {
            found =
                segments_
                    .emplace(index, QAccessible::registerAccessibleInterface(new SegmentAccessible(control(), index)))
                    .first;
        }
        return QAccessible::accessibleInterface(found->second);
    }
    // Pointer comparison works because child() hands out the cached interface for each index; as a
    // side effect, every segment gets created.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < childCount(); ++i) {
            if (this->child(i) == child) return i;
        }
        return -1;
    }
    // Compares in screen coordinates, the same space that SegmentAccessible::rect() reports.
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i) {
            if (child(i)->rect().contains(x, y)) return child(i);
        }
        return nullptr;
    }
    // A current index that is out of range gives null through child()'s bounds check.
    QAccessibleInterface* focusChild() const override {
        return control()->hasFocus() ? child(control()->currentIndex()) : nullptr;
    }

private:
    // The factory builds this interface only for a GlidingSegmentedControl, so widget() is always
    // one.
    GlidingSegmentedControl* control() const { return static_cast<GlidingSegmentedControl*>(widget()); }

    mutable std::map<int, QAccessible::Id> segments_;
};

// A button that stands for one of several choices: a page tab (the console's sidebar) or a radio
// button (the symbol grid), selected while it is the chosen one.
class ChoiceButtonAccessible final : public QAccessibleWidget {
public:
    ChoiceButtonAccessible(QAbstractButton* button, QAccessible::Role role, std::function<bool()> isChosen)
        : QAccessibleWidget(button, role), isChosen_(std::move(isChosen)) {}

    // The button's text names it, falling back to its tooltip when the text is empty (icon-only
    // buttons); an explicit accessible name overrides both.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return nameOf(widget(), button()->text().isEmpty() ? button()->toolTip() : button()->text());
        return QAccessibleWidget::text(t);
    }
    // isChosen_ is asked on every query, so the state follows the current choice without an update
    // from the button.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (role() == QAccessible::RadioButton) {
            s.checkable = true;
            s.checked = isChosen_();
        } else {
            s.selectable = true;
            s.selected = isChosen_();
        }
        return s;
    }
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    // click() emits the button's signals just as a mouse click would.
    void doAction(const QString& name) override {
        if (name == pressAction()) {
            button()->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

    std::function<bool()> isChosen_;
};

// A figure drawn as a ring or a bar: a read-only progress bar from 0 to 100 with its text.
class FigureAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    FigureAccessible(QWidget* widget, std::function<QString()> name, std::function<QString()> valueText,
                     std::function<double()> percent)
        : QAccessibleWidget(widget, QAccessible::ProgressBar),
          name_(std::move(name)),
          valueText_(std::move(valueText)),
          percent_(std::move(percent)) {}

    // The value text is what the widget shows, while the numeric value comes from percent_.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return nameOf(widget(), name_());
        if (t == QAccessible::Value) return valueText_();
        return QAccessibleWidget::text(t);
    }
    // Read-only: setCurrentValue ignores its argument and the step size is 0.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QVariant currentValue() const override { return percent_(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return 100.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.0; }

private:
    std::function<QString()> name_;
    std::function<QString()> valueText_;
    std::function<double()> percent_;
};

// Qt calls this with the meta-object's class name, which includes the namespace. Classes not
// listed here return null, leaving them to Qt's own interfaces.
QAccessibleInterface* controlInterface(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    if (className == QLatin1String("halvorn::GlidingSegmentedControl")) {
        return new SegmentedControlAccessible(static_cast<GlidingSegmentedControl*>(widget));
    }
    if (className == QLatin1String("halvorn::SidebarTabButton")) {
        auto* tab = static_cast<SidebarTabButton*>(widget);
        return new ChoiceButtonAccessible(tab, QAccessible::PageTab, [tab] { return tab->isSelected(); });
    }
    if (className == QLatin1String("halvorn::SymbolCell")) {
        auto* cell = static_cast<SymbolCell*>(widget);
        return new ChoiceButtonAccessible(cell, QAccessible::RadioButton, [cell] { return cell->isSelected(); });
    }
    if (className == QLatin1String("halvorn::SpecularRingGauge")) {
        auto* gauge = static_cast<SpecularRingGauge*>(widget);
        return new FigureAccessible(
            gauge, [gauge] { return gauge->captionText(); }, [gauge] { return gauge->percentText(); },
            [gauge] { return gauge->percentText().chopped(1).toDouble(); });
    }
    if (className == QLatin1String("halvorn::ResourceBarRow")) {
        auto* row = static_cast<ResourceBarRow*>(widget);
        return new FigureAccessible(
            row, [row] { return row->title(); }, [row] { return row->valueText(); },
            [row] { return 100 * row->ratio(); });
    }
    if (className == QLatin1String("halvorn::ActivityBarChart"))
        return new QAccessibleWidget(widget, QAccessible::Chart);
    return nullptr;
}

}  // namespace

// With no assistive technology listening, no event is built. Both flags are set so that a page tab
// and a radio button are both covered by a single call.
void notifyChoiceChanged(QObject* control) {
    if (!QAccessible::isActive()) return;
    QAccessible::State changed;
    changed.selected = true;
    changed.checked = true;
    QAccessibleStateChangeEvent event(control, changed);
    QAccessible::updateAccessibility(&event);
}

void installControlAccessibility() {
    // A function-local static is initialised only once, even across threads, so the factory is
    // installed a single time however often this is called.
    static const bool installed = [] {
        QAccessible::installFactory(controlInterface);
        return true;
    }();
    (void)installed;
}

}  // namespace halvorn
