/*
 * Tests tabular digits: with them on, texts that differ only in their digits measure and paint the
 * same, while prose keeps the face's proportional digits. The fixture takes an installed face
 * whose digits are proportional and makes it the application face, so the difference can be seen
 * at all. Without such a face, SetUp fails the test. Tests cover TextLine's size hint and painted
 * ink, TabularDigits::elided at set widths, and the ring gauge's percent, whose box must stay put
 * and fit inside the ring.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "TabularDigits.h"
#include "components/SpecularRingGauge.h"
#include "components/TextLine.h"
#include "views/ProportionalDigitsFace.h"

namespace halvorn {
namespace {

// Figures that differ only in their digits.
const std::vector<std::pair<QString, QString>> sameShapedFigures = {
    {QStringLiteral("1%"), QStringLiteral("8%")},
    {QStringLiteral("11%·1.1M"), QStringLiteral("88%·8.8M")},
    {QStringLiteral("C 1% M 10%"), QStringLiteral("C 9% M 48%")},
    {QStringLiteral("回血 1h 11m · 缓存 11%"), QStringLiteral("回血 4h 58m · 缓存 90%")},
};

class TabularFiguresTest : public ::testing::Test {
protected:
    // An empty family means no installed face has proportional digits; the assertion in SetUp
    // stops each test.
    void SetUp() override { ASSERT_FALSE(face.family().isEmpty()) << "no installed face has proportional digits"; }

    const QFont face = testing::proportionalDigitsFace();
    // Declared after face because members are built in declaration order and this one is built
    // from face.
    testing::ApplicationFace applicationFace{face};
};

TEST_F(TabularFiguresTest, FigureLinesKeepTheirWidthProseKeepsTheFaceSpacing) {
    TextLine figure(12, FontWeight::semibold, [](const QPalette&) { return QColor(Qt::black); });
    figure.setTabularDigits(true);
    TextLine prose(12, FontWeight::semibold, [](const QPalette&) { return QColor(Qt::black); });
    // Checks that TextLine really uses the chosen face; otherwise the width comparisons would test
    // some other face.
    ASSERT_EQ(figure.textFont().family(), face.family());
    bool proseDiffers = false;
    for (const auto& [a, b] : sameShapedFigures) {
        figure.setText(a);
        const int widthA = figure.sizeHint().width();
        figure.setText(b);
        EXPECT_EQ(widthA, figure.sizeHint().width()) << a.toStdString() << " vs " << b.toStdString();
        prose.setText(a);
        const int proseA = prose.sizeHint().width();
        prose.setText(b);
        // One pair of differing widths is enough to show that prose keeps the face's own spacing.
        proseDiffers = proseDiffers || proseA != prose.sizeHint().width();
    }
    EXPECT_TRUE(proseDiffers) << "the face's own digits are proportional, so prose keeps its spacing";
}

// The rightmost inked column of `line` as painted.
int rightmostInk(TextLine& line) {
    // The image is cleared to transparent, and render is not asked to draw the window background,
    // so only the text's ink has alpha.
    QImage image(line.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    line.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Columns are scanned from the right, so the first column with any alpha is the rightmost ink;
    // -1 means nothing was painted.
    for (int x = image.width() - 1; x >= 0; --x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qAlpha(image.pixel(x, y)) > 0) return x;
        }
    }
    return -1;
}

// Drawn as measured: the "%" after a narrow digit and after a wide one lands on the same pixels.
TEST_F(TabularFiguresTest, DigitsAreDrawnInTheirCells) {
    // Left alignment and centred alignment are both checked; a centred text is placed by its
    // measured width, so unequal widths would shift the "%".
    for (const Qt::Alignment alignment : {Qt::AlignLeft | Qt::AlignVCenter, Qt::Alignment(Qt::AlignCenter)}) {
        TextLine line(14, FontWeight::bold, [](const QPalette&) { return QColor(Qt::black); });
        line.setTabularDigits(true);
        line.setAlignment(alignment);
        // A fixed 120 by 30 size, so where the text lands depends only on its alignment and width.
        line.resize(120, 30);
        line.setText(QStringLiteral("11%"));
        const int narrow = rightmostInk(line);
        line.setText(QStringLiteral("88%"));
        EXPECT_EQ(narrow, rightmostInk(line)) << "alignment " << int(alignment);
        // The column must also be past 0, which shows that something was painted.
        EXPECT_GT(narrow, 0);
    }
}

TEST_F(TabularFiguresTest, ElidedToFitAsSet) {
    const QFontMetricsF metrics(face);
    const QString figure = QStringLiteral("12345678");
    // Every width, the available ones and the shown ones, is measured the tabular way through
    // TabularDigits::width.
    const auto width = [&](const QString& text) { return TabularDigits::width(text, metrics); };
    struct Case {
        double available;
        QString shown;
    };
    // The four cases are: the full width shows the whole figure, the width of "1234…" shows
    // exactly that, the ellipsis's own width shows just "…", and half a pixel less shows nothing.
    for (const Case& c : std::vector<Case>{{width(figure), figure},
                                           {width(QStringLiteral("1234…")), QStringLiteral("1234…")},
                                           {width(QStringLiteral("…")), QStringLiteral("…")},
                                           {width(QStringLiteral("…")) - 0.5, QString()}}) {
        const QString shown = TabularDigits::elided(figure, metrics, c.available);
        EXPECT_EQ(shown, c.shown) << c.available;
        // Whatever is shown never measures wider than the width it was given.
        EXPECT_LE(width(shown), c.available);
    }
}

// The ring's percent keeps its place: "11%" and "88%" are set in the same box, and the widest,
// "100%", still fits inside the ring.
TEST_F(TabularFiguresTest, RingGaugePercent) {
    for (const double size : {68.0, 70.0}) {
        SpecularRingGauge gauge(size);
        const QRectF narrow = gauge.percentInk(QStringLiteral("11%"));
        const QRectF wide = gauge.percentInk(QStringLiteral("88%"));
        // The "%" of "11%" and of "88%" must end within 0.01 px of each other.
        EXPECT_NEAR(narrow.right(), wide.right(), 0.01) << size;
        const QRectF widest = gauge.percentInk(QStringLiteral("100%"));
        // The gauge is size by size, so at 68 the centre is (34, 34).
        const QPointF centre(size / 2, size / 2);
        for (const QPointF& corner : {widest.topLeft(), widest.topRight(), widest.bottomLeft(), widest.bottomRight()}) {
            // The disc is convex, so if all four corners are within innerRadius of the centre, the
            // whole box of "100%" lies inside the ring.
            EXPECT_LE(std::hypot(corner.x() - centre.x(), corner.y() - centre.y()), gauge.innerRadius()) << size;
        }
    }
}

}  // namespace
}  // namespace halvorn
