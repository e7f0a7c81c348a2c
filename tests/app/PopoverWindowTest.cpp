#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>

#include "PopoverWindow.h"
#include "StoreHarness.h"

namespace halvorn {
namespace {

class SetCompositor final : public CompositorProbe {
public:
    explicit SetCompositor(bool& compositing) : compositing_(compositing) {}
    bool isCompositing() const override { return compositing_; }

private:
    bool& compositing_;
};

class PopoverWindowTest : public ::testing::Test, protected testing::StoreHarness {
protected:
    void SetUp() override {
        build();
        popover = std::make_unique<PopoverWindow>(*store, std::make_unique<SetCompositor>(compositing));
    }

    bool compositing = false;
    std::unique_ptr<PopoverWindow> popover;
};

// The content keeps its size and its place whatever the window adds round it for the shadow;
// the window is blended and rounded only while a compositor runs, and follows it between showings.
TEST_F(PopoverWindowTest, ShadowMarginLeavesTheContentWhereItWouldBe) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint anchor(available.center().x(), available.top() + 28);
    const QPoint contentAt = PopoverWindow::placement(anchor, QSize(352, 488), available);
    for (const bool blended : {false, true, false}) {
        SCOPED_TRACE(blended);
        compositing = blended;
        popover->showBelow(anchor);
        QApplication::processEvents();
        ASSERT_TRUE(popover->isVisible());
        EXPECT_EQ(popover->isComposited(), blended);
        EXPECT_EQ(popover->testAttribute(Qt::WA_TranslucentBackground), blended);
        EXPECT_EQ(popover->content()->size(), QSize(352, 488));
        EXPECT_EQ(popover->content()->geometry(), popover->contentRect());
        EXPECT_EQ(popover->mapToGlobal(popover->contentRect().topLeft()), contentAt);
        EXPECT_EQ(popover->content()->cornerRadius() > 0, blended);
        if (blended) {
            const QMargins margins = PopoverWindow::shadow.margins();
            EXPECT_GT(margins.bottom(), margins.top()) << "a shadow that falls down";
            EXPECT_EQ(popover->size(), QSize(352, 488).grownBy(margins));
        } else {
            EXPECT_EQ(popover->size(), QSize(352, 488));
        }
        popover->close();
    }
}

// A click on the shadow is a click beside the popover: it closes it.
TEST_F(PopoverWindowTest, ClickOnTheShadowCloses) {
    compositing = true;
    popover->showBelow({400, 40});
    QApplication::processEvents();
    ASSERT_TRUE(popover->isVisible());
    QTest::mouseClick(popover.get(), Qt::LeftButton, {}, popover->contentRect().center());
    EXPECT_TRUE(popover->isVisible()) << "a click on the content keeps it open";
    QTest::mousePress(popover.get(), Qt::LeftButton, {}, popover->contentRect().bottomLeft() + QPoint(4, 6));
    EXPECT_FALSE(popover->isVisible());
}

// The edge and the shadow as painted: a hairline that stands out from a white window below, and
// a shadow that darkens the margin under the content and fades out towards the window's edge.
TEST_F(PopoverWindowTest, EdgeAndShadowShowOverWhite) {
    for (const bool blended : {false, true}) {
        SCOPED_TRACE(blended);
        compositing = blended;
        popover->showBelow({400, 40});
        QApplication::processEvents();
        QImage image(popover->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        popover->render(&image, {}, {}, QWidget::DrawChildren);
        const QRect content = popover->contentRect();
        const int middle = content.center().x();
        const QColor edge = image.pixelColor(middle, content.bottom());
        const QColor inside = image.pixelColor(middle, content.bottom() - 3);
        EXPECT_LT(edge.lightness(), inside.lightness() - 20) << "the hairline shows against the background";
        EXPECT_LT(edge.lightness(), 230) << "and against white";
        if (blended) {
            const int below = image.pixelColor(middle, content.bottom() + 2).lightness();
            EXPECT_LT(below, 235) << "shadow right under the content";
            EXPECT_GT(image.pixelColor(middle, image.height() - 1).lightness(), below) << "fading out";
            EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white)) << "the corner of the margin is clear";
        }
        popover->close();
    }
}

}  // namespace
}  // namespace halvorn
