#pragma once

#include <QColor>
#include <QWidget>

namespace halvorn {

// A 7-point activity dot: the given colour while active, a faint grey otherwise.
class StatusDot : public QWidget {
    Q_OBJECT

public:
    explicit StatusDot(QWidget* parent = nullptr);

    void setState(bool isActive, const QColor& color);
    bool isActive() const { return isActive_; }
    // The colour the dot is filled with now.
    QColor fillColor() const;

    QSize sizeHint() const override { return {7, 7}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool isActive_ = false;
    QColor color_;
};

}  // namespace halvorn
