/*
 * Checks the SymbolImages lookup. Every symbol name the program draws must resolve to a 2x image
 * whose width follows its aspect ratio: the selectable symbols from the settings, power, wifi and
 * each manager tab's symbol. A heavier weight must paint more, and unknown names must give
 * nothing.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "ManagerTab.h"
#include "model/QuotaSettings.h"
#include "symbols/SymbolImages.h"

namespace halvorn {
namespace {

// Share of the image's pixels that are painted.
double coverage(const QImage& image) {
    // Any pixel with alpha above 0 counts, so antialiased edges count as painted.
    int painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) painted += image.pixelColor(x, y).alpha() > 0 ? 1 : 0;
    }
    return static_cast<double>(painted) / (image.width() * image.height());
}

TEST(SymbolImages, EveryNameTheProgramUsesHasAGlyph) {
    std::vector<std::string_view> names(QuotaSettings::availableSFSymbols.begin(),
                                        QuotaSettings::availableSFSymbols.end());
    names.push_back("power");
    names.push_back("wifi");
    for (const auto& tab : managerTabs) names.push_back(tab.symbolName);
    for (std::string_view name : names) {
        const QImage image = SymbolImages::image(name, 20, FontWeight::semibold, Qt::black);
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_DOUBLE_EQ(image.devicePixelRatio(), 2.0);
        EXPECT_EQ(image.height(), 40) << name;
        // 20 points at ratio 2 is 40 pixels high, and the width must be 40 times the symbol's
        // aspect ratio, within one pixel.
        EXPECT_NEAR(image.width(), 40 * *SymbolImages::aspectRatio(name), 1) << name;
        // Drawn, but not a filled block.
        const double share = coverage(image);
        EXPECT_GT(share, 0.08) << name;
        EXPECT_LT(share, 0.85) << name;
    }
}

TEST(SymbolImages, HeavierWeightsPaintMore) {
    const double regular = coverage(SymbolImages::image("cpu", 20, FontWeight::regular, Qt::black));
    const double bold = coverage(SymbolImages::image("cpu", 20, FontWeight::bold, Qt::black));
    // Same symbol and size, so only the stroke weight can change the painted share.
    EXPECT_GT(bold, regular);
}

TEST(SymbolImages, UnknownNamesResolveToNothing) {
    EXPECT_FALSE(SymbolImages::contains("sparkle"));
    EXPECT_FALSE(SymbolImages::aspectRatio(""));
    EXPECT_TRUE(SymbolImages::image("Sparkles", 20, FontWeight::regular, Qt::black).isNull());
    QImage canvas(10, 10, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    // draw reports through its result whether the name resolved and was painted.
    EXPECT_FALSE(SymbolImages::draw(painter, "nothing", QRectF(0, 0, 10, 10), FontWeight::regular, Qt::black));
    EXPECT_TRUE(SymbolImages::draw(painter, "power", QRectF(0, 0, 10, 10), FontWeight::regular, Qt::black));
}

}  // namespace
}  // namespace halvorn
