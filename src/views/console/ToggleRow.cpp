#include "ToggleRow.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "ToggleSwitch.h"
#include "ViewColors.h"
#include "components/TextLine.h"

namespace halvorn {

ToggleRow::ToggleRow(const QString& title, const QString& subtitle, Binding isOn, QWidget* parent)
    : QWidget(parent), isOn_(std::move(isOn)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new TextLine(12.5, FontWeight::medium, ViewColors::label);
    title_->setText(title);
    auto* subtitleLine = new TextLine(10.5, FontWeight::regular, ViewColors::secondaryLabel);
    subtitleLine->setText(subtitle);
    // Long texts give way to the switch rather than pushing it out of the card, and go on over
    // further lines rather than being cut short.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    subtitleLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    title_->setWordWrap(true);
    subtitleLine->setWordWrap(true);
    texts->addWidget(title_);
    texts->addWidget(subtitleLine);
    row->addLayout(texts, 1);
    switch_ = new ToggleSwitch;
    switch_->setAccessibleName(title);
    switch_->setAccessibleDescription(subtitle);
    row->addWidget(switch_, 0, Qt::AlignVCenter);
    connect(switch_, &ToggleSwitch::toggled, this, [this](bool on) {
        if (isOn_.set) isOn_.set(on);
        // The bound value may refuse the change; the switch always ends on what it holds.
        refresh();
    });
    refresh();
}

void ToggleRow::refresh() {
    const QSignalBlocker quiet(switch_);
    switch_->setChecked(isOn_.get && isOn_.get());
    switch_->update();
}

bool ToggleRow::isOn() const { return switch_->isChecked(); }

QString ToggleRow::title() const { return title_->text(); }

}  // namespace halvorn
