#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace halvorn {

// The small capsule that says whether the figures are calibrated: text in the theme colour on a
// faint capsule of the same colour.
class CalibrationBadge : public QWidget {
    Q_OBJECT

public:
    explicit CalibrationBadge(QWidget* parent = nullptr);

    void setContent(const QString& text, const QColor& color);
    const QString& text() const { return text_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor color_;
};

}  // namespace halvorn
