#pragma once

#include <QWidget>

class QVBoxLayout;

namespace halvorn {

// The card every console tab is built of: a title (13 semibold) over a subtitle (11, secondary),
// then the content, on a faint rounded panel as wide as the column. Content is added to
// `content()`, a leading-aligned stack with 10 between its items.
class SectionCard : public QWidget {
    Q_OBJECT

public:
    SectionCard(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    QVBoxLayout* content() const { return stack_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* stack_ = nullptr;
};

}  // namespace halvorn
