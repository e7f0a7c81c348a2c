#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace halvorn {

// A labelled usage bar: title and value on one line, a 4.5-point bar under them that turns
// orange above 0.65 and red above 0.85.
class ResourceBarRow : public QWidget {
    Q_OBJECT

public:
    explicit ResourceBarRow(QWidget* parent = nullptr);

    void setContent(const QString& title, const QString& valueText, double ratio, const QColor& tint);
    const QString& title() const { return title_; }
    const QString& valueText() const { return valueText_; }
    double ratio() const { return ratio_; }

    // The fill's width in a bar `width` wide: never under 4, never past the track.
    static double fillWidth(double ratio, double width);
    static QColor fillColor(double ratio, const QColor& tint, const QPalette& palette);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QString valueText_;
    double ratio_ = 0;
    QColor tint_;
};

}  // namespace halvorn
