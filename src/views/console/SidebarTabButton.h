#pragma once

#include <QAbstractButton>

#include "ManagerTab.h"

namespace halvorn {

// One tab of the console's sidebar: the tab's symbol in an 18-wide box, its title (semibold
// while selected, medium otherwise), the rest of the width empty. The selected tab sits on an
// accent-tinted rounded rectangle; the whole rectangle takes the click.
class SidebarTabButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit SidebarTabButton(ManagerTab tab, QWidget* parent = nullptr);

    ManagerTab tab() const { return tab_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ManagerTab tab_;
    bool selected_ = false;
};

}  // namespace halvorn
