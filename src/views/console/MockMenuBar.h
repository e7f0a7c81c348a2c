#pragma once

#include <QImage>
#include <QWidget>

namespace halvorn {

// A pretend menu bar that shows the status image where it would sit: the system mark and
// "  文件  编辑  视图" on the left, and on the right a capsule holding the image at its own size,
// the Wi-Fi symbol and "08:06", all on a glass strip.
class MockMenuBar : public QWidget {
    Q_OBJECT

public:
    explicit MockMenuBar(QWidget* parent = nullptr);

    // The pretend menu titles drawn left of the system mark.
    static QString menuTitles();

    void setStatusImage(QImage image);
    const QImage& statusImage() const { return image_; }
    // Where the status image is drawn, in this widget's coordinates.
    QRectF statusImageRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF imageSize() const;
    QRectF clusterRect() const;

    QImage image_;
};

}  // namespace halvorn
