/*
 * Checks small view components and helpers in isolation: status colours and labels by remaining
 * ratio, the status dot, resource bar fill, ring gauge texts and geometry, the main icon badge,
 * custom icon loading, and the sync texts and draft. Most tests run tables of inputs through a
 * static function or a widget's state setter. The gauge and badge tests also render widgets with
 * grab() and compare or inspect pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include <QApplication>
#include <QTemporaryDir>

#include "CustomIconImage.h"
#include "ViewColors.h"
#include "components/MainIconPreviewBadge.h"
#include "components/QuotaArc.h"
#include "components/ResourceBarRow.h"
#include "components/SpecularRingGauge.h"
#include "components/StatusDot.h"
#include "components/StatusTheme.h"
#include "components/SyncDraft.h"
#include "components/SyncTexts.h"

namespace halvorn {
namespace {

TEST(StatusTheme, Thresholds) {
    struct Case {
        double ratio;
        bool over;
        const char* label;
        QColor primary;
    };
    const QColor red = ViewColors::srgb(0.98, 0.34, 0.38);
    const QColor amber = ViewColors::srgb(0.98, 0.70, 0.16);
    const QColor green = ViewColors::srgb(0.12, 0.84, 0.68);
    // Over quota gives red at any ratio. Otherwise below 0.2 is red, 0.2 through 0.5 inclusive is
    // amber, and above 0.5 is green. Negative ratios and ratios over 1 fall into the end bands.
    const Case cases[] = {
        {0.9, true, "已超额", red},  {0.1, false, "低额度", red},     {-0.3, false, "低额度", red},
        {0.2, false, "适中", amber}, {0.5, false, "适中", amber},     {0.500001, false, "充沛", green},
        {1.4, false, "充沛", green}, {0.19999, false, "低额度", red},
    };
    for (const Case& c : cases) {
        const StatusTheme theme = StatusTheme::forRemainingRatio(c.ratio, c.over);
        EXPECT_EQ(theme.label, QString::fromUtf8(c.label)) << c.ratio;
        EXPECT_EQ(theme.primary, c.primary) << c.ratio;
    }
    // The secondary colour changes with the band as well: the green band's differs from the amber
    // band's.
    EXPECT_EQ(StatusTheme::forRemainingRatio(0.9, false).secondary, ViewColors::srgb(0.18, 0.68, 0.98));
    EXPECT_EQ(StatusTheme::forRemainingRatio(0.3, false).secondary, ViewColors::srgb(0.98, 0.48, 0.14));
}

TEST(StatusTheme, GradientRunsTopLeadingToBottomTrailing) {
    const StatusTheme theme = StatusTheme::forRemainingRatio(0.9, false);
    const QLinearGradient gradient = theme.gradient(QRectF(0, 0, 10, 20));
    EXPECT_EQ(gradient.start(), QPointF(0, 0));
    EXPECT_EQ(gradient.finalStop(), QPointF(10, 20));
    EXPECT_EQ(gradient.stops().front().second, theme.primary);
    EXPECT_EQ(gradient.stops().back().second, theme.secondary);
}

TEST(StatusDot, ActiveColourOrFaintGrey) {
    StatusDot dot;
    EXPECT_EQ(dot.size(), QSize(7, 7));
    dot.setState(true, Qt::green);
    EXPECT_EQ(dot.fillColor(), QColor(Qt::green));
    dot.setState(false, Qt::green);
    // An inactive dot ignores the given colour and uses the palette's secondary label colour at
    // 45% alpha.
    EXPECT_EQ(dot.fillColor(), ViewColors::withAlpha(ViewColors::secondaryLabel(dot.palette()), 0.45));
}

TEST(ResourceBarRow, FillWidthAndColour) {
    struct Case {
        double ratio;
        double width;
    };
    // Fill width is the ratio of 100, clamped to 0..1 with a floor of 4, so 0.01 still shows 4 and
    // 1.7 fills 100.
    for (const Case& c : {Case{0, 4}, Case{-0.5, 4}, Case{0.01, 4}, Case{0.5, 50}, Case{1, 100}, Case{1.7, 100}}) {
        EXPECT_DOUBLE_EQ(ResourceBarRow::fillWidth(c.ratio, 100), c.width) << c.ratio;
    }
    const QPalette palette = QApplication::palette();
    // Up to 0.65 the given colour is kept, above it orange, and above 0.85 red.
    EXPECT_EQ(ResourceBarRow::fillColor(0.85, Qt::cyan, palette), ViewColors::systemOrange(palette));
    EXPECT_EQ(ResourceBarRow::fillColor(0.86, Qt::cyan, palette), ViewColors::systemRed(palette));
    EXPECT_EQ(ResourceBarRow::fillColor(0.65, Qt::cyan, palette), QColor(Qt::cyan));
    EXPECT_EQ(ResourceBarRow::fillColor(0.66, Qt::cyan, palette), ViewColors::systemOrange(palette));
}

TEST(SpecularRingGauge, CentreTextsAndSizes) {
    SpecularRingGauge gauge;
    EXPECT_EQ(gauge.size(), QSize(72, 72));
    EXPECT_DOUBLE_EQ(gauge.ringDiameter(), 66);
    EXPECT_DOUBLE_EQ(gauge.percentFontSize(), 19.44);
    struct Case {
        double ratio;
        const char* text;
    };
    // The percent text rounds the ratio after clamping it to 0..1: 0.735 gives 74% and 1.3 gives
    // 100%.
    for (const Case& c : {Case{0, "0%"}, Case{1.3, "100%"}, Case{-0.2, "0%"}, Case{0.735, "74%"}}) {
        gauge.setState(c.ratio, false, StatusTheme::forRemainingRatio(c.ratio, false));
        EXPECT_EQ(gauge.percentText(), QString::fromUtf8(c.text)) << c.ratio;
    }
    // The arc fraction has a floor of 0.02 and a cap of 1; values between pass through, as 0.4
    // shows.
    EXPECT_DOUBLE_EQ(quotaArcFraction(0), 0.02);
    EXPECT_DOUBLE_EQ(quotaArcFraction(-0.2), 0.02);
    EXPECT_DOUBLE_EQ(quotaArcFraction(1.3), 1);
    EXPECT_DOUBLE_EQ(quotaArcFraction(0.4), 0.4);

    EXPECT_EQ(gauge.captionText(), QStringLiteral("剩余"));
    EXPECT_EQ(gauge.captionColor(), ViewColors::secondaryLabel(gauge.palette()));
    const StatusTheme over = StatusTheme::forRemainingRatio(0.5, true);
    // The over flag switches the caption text and gives the caption the theme's primary colour
    // instead of the secondary label colour.
    gauge.setState(0.5, true, over);
    EXPECT_EQ(gauge.captionText(), QStringLiteral("超额"));
    EXPECT_EQ(gauge.captionColor(), over.primary);
}

// The centre texts at every size the gauge is drawn (popover, console, default), "100%" the
// widest: drawn in a pure blue, no blue pixel lies beyond the ring's inner edge.
TEST(SpecularRingGauge, CentreTextsStayInsideTheRing) {
    for (const double size : {68.0, 70.0, 72.0}) {
        for (const bool over : {false, true}) {
            // Each size gets a fresh gauge. Pure blue text colours keep text pixels apart from the
            // ring's status colours.
            SpecularRingGauge gauge(size);
            QPalette palette = gauge.palette();
            palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
            palette.setColor(QPalette::Text, QColor(0, 0, 255));
            gauge.setPalette(palette);
            gauge.setState(1, over, StatusTheme::forRemainingRatio(1, over));
            ASSERT_EQ(gauge.percentText(), QStringLiteral("100%"));
            const QImage image = gauge.grab().toImage();
            const QPointF centre(size / 2, size / 2);
            int inside = 0;
            int outside = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Counts only strongly blue, mostly opaque pixels, so antialiased edges and
                    // other colours are skipped.
                    if (c.alpha() < 128 || c.blue() < 140 || c.red() > 90 || c.green() > 90) continue;
                    // Distance is measured from the pixel centre, hence the half-pixel offsets.
                    const double distance = std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y());
                    ++(distance <= gauge.innerRadius() ? inside : outside);
                }
            }
            EXPECT_GT(inside, 40) << size << " the texts are drawn";
            EXPECT_EQ(outside, 0) << size << (over ? " over quota" : "") << ": text pixels on the stroke";
            // The computed ink rectangle of "100%" must fit as well: all four of its corners lie
            // within the inner radius.
            const QRectF ink = gauge.percentInk(gauge.percentText());
            for (const QPointF& corner : {ink.topLeft(), ink.topRight(), ink.bottomLeft(), ink.bottomRight()}) {
                EXPECT_LE(std::hypot(corner.x() - centre.x(), corner.y() - centre.y()), gauge.innerRadius()) << size;
            }
        }
    }
}

TEST(MainIconPreviewBadge, SmallRingKeepsItsMinimums) {
    // At size 8 the line width and dot diameter stay at their minimums of 1.6 and 2.5, while a 40
    // badge scales to 5.6 and 8.8.
    MainIconPreviewBadge badge(8);
    EXPECT_DOUBLE_EQ(badge.ringLineWidth(), 1.6);
    EXPECT_DOUBLE_EQ(badge.activityDotDiameter(), 2.5);
    MainIconPreviewBadge large(40);
    EXPECT_DOUBLE_EQ(large.ringLineWidth(), 5.6);
    EXPECT_DOUBLE_EQ(large.activityDotDiameter(), 8.8);
}

TEST(MainIconPreviewBadge, MissingCustomImageShowsSparkles) {
    // Renders a 40 badge with an empty snapshot, so only the icon style differs between the
    // images.
    auto render = [](const QuotaSettings& settings) {
        MainIconPreviewBadge badge(40);
        badge.setState(settings, QuotaSnapshot::empty(), StatusTheme::forRemainingRatio(1, false));
        return badge.grab().toImage();
    };
    QuotaSettings sparkles;
    sparkles.mainIconStyle = MainIconStyle::sfSymbol;
    sparkles.selectedSFSymbol = "sparkles";
    QuotaSettings missing;
    missing.mainIconStyle = MainIconStyle::customImage;
    missing.customIconPath = "/nonexistent.png";
    // A custom image path that cannot be read matches the sparkles symbol pixel for pixel, while
    // the default ring style draws something else.
    EXPECT_EQ(render(missing), render(sparkles));
    QuotaSettings ring;
    EXPECT_NE(render(ring), render(sparkles));
}

TEST(CustomIconImage, VectorImagesAreReadAtTheShownSizeOthersAtTheirOwn) {
    QTemporaryDir dir;
    const std::string svg = (dir.path() + "/icon.svg").toStdString();
    // Both files are 8 by 8. The SVG is read at the asked 44 by 44, while the PNG keeps its own 8
    // by 8.
    std::ofstream(svg) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8">)"
                          R"(<rect width="8" height="8" fill="#00ff00"/></svg>)";
    const std::string png = (dir.path() + "/icon.png").toStdString();
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(png)));

    EXPECT_EQ(readCustomIconImage(svg, QSize(44, 44)).size(), QSize(44, 44));
    EXPECT_EQ(readCustomIconImage(png, QSize(44, 44)).size(), QSize(8, 8));
    // No path and a missing file both give a null image.
    EXPECT_TRUE(readCustomIconImage(std::nullopt, QSize(44, 44)).isNull());
    EXPECT_TRUE(readCustomIconImage(dir.path().toStdString() + "/missing.png", QSize(44, 44)).isNull());
}

TEST(SyncTexts, SeedPercentAndText) {
    struct Case {
        double ratio;
        double seed;
    };
    // The seed is the ratio as a percent, rounded and clamped to 1..100: 0.634 gives 63, 0.995
    // rounds to 100, and 0 or below gives 1.
    for (const Case& c :
         {Case{0, 1}, Case{0.634, 63}, Case{1.2, 100}, Case{-0.5, 1}, Case{0.995, 100}, Case{0.5, 50}}) {
        EXPECT_DOUBLE_EQ(SyncTexts::seedPercent(c.ratio), c.seed) << c.ratio;
    }
    // percentText rounds to a whole percent, so 63.4 shows as 63%.
    EXPECT_EQ(SyncTexts::percentText(63.4), QStringLiteral("63%"));
    EXPECT_EQ(SyncTexts::percentText(0), QStringLiteral("0%"));
}

TEST(SyncDraft, OnlyAStandInValueTakesTheScannedFigure) {
    using Source = SyncDraft::Source;
    struct Case {
        const char* name;
        SyncDraft draft;
        bool adopts;
        SyncDraft after;
    };
    // Only a draft seeded from the placeholder adopts the scan, taking 0.634 as 63 with source
    // scan. The other sources keep their value and report false.
    const Case cases[] = {
        {"not seeded yet", {80, Source::none}, false, {80, Source::none}},
        {"seeded from the placeholder", {100, Source::placeholder}, true, {63, Source::scan}},
        {"already from a scan", {50, Source::scan}, false, {50, Source::scan}},
        {"moved by the user", {40, Source::user}, false, {40, Source::user}},
    };
    // Taken by value because adoptScanned changes the draft.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.draft.adoptScanned(0.634), c.adopts);
        EXPECT_EQ(c.draft, c.after);
    }
    SyncDraft draft;
    // seed(1, false) gives 100 from the placeholder, and later seed(0, true) gives 1 from a scan,
    // matching seedPercent's floor of 1.
    draft.seed(1, false);
    EXPECT_EQ(draft, (SyncDraft{100, Source::placeholder}));
    // move() marks the value as the user's; the table shows such a draft then refuses a scanned
    // figure.
    draft.move(30);
    EXPECT_EQ(draft, (SyncDraft{30, Source::user}));
    draft.seed(0, true);  // a new seed starts over, whatever the user did
    EXPECT_EQ(draft, (SyncDraft{1, Source::scan}));
}

}  // namespace
}  // namespace halvorn
