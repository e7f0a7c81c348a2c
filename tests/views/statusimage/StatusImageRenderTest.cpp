/*
 * Renders the whole bar picture through renderCompositeStatusImage and probes single pixels. It
 * also checks the text formatting, width measurement, icon resolution and tinting helpers that
 * feed the picture. Pictures come out 22 points high at device pixel ratio 2. pixelAt turns a y-up
 * point into a pixel row, so the coordinates match those in the layout tests. Colours are compared
 * channel by channel within a tolerance, because antialiasing and premultiplied alpha shift values
 * by a few units.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTemporaryDir>

#include "ViewColors.h"
#include "model/StatusFigures.h"
#include "statusimage/CompositeStatusImage.h"
#include "statusimage/StatusImageDrawing.h"
#include "statusimage/StatusTypography.h"
#include "views/ProportionalDigitsFace.h"

namespace halvorn {
namespace {

// Starts from QuotaSnapshot::empty() and sets only the three fields the ring and activity-dot
// tests vary.
QuotaSnapshot snapshotWith(double ratio, bool over = false, bool active = false) {
    QuotaSnapshot snapshot = QuotaSnapshot::empty();
    snapshot.remainingRatio = ratio;
    snapshot.isOverQuota = over;
    snapshot.isActivelyRunning = active;
    return snapshot;
}

QuotaSettings ringOnly(double iconSize) {
    QuotaSettings settings;
    settings.iconSize = iconSize;
    settings.showQuotaInBar = false;
    settings.showResourcesInBar = false;
    return settings;
}

// The colour at a point given in the image's own y-up coordinates.
QColor pixelAt(const QImage& image, double x, double y) {
    // Example: a 44-pixel-high image at ratio 2 is 22 points high, so y 11 maps to row 22 and x
    // 24.5 to column 49.
    const double ratio = image.devicePixelRatio();
    const double height = image.height() / ratio;
    return image.pixelColor(static_cast<int>(x * ratio), static_cast<int>((height - y) * ratio));
}

::testing::AssertionResult near(const QColor& actual, const QColor& expected, int tolerance = 3) {
    // The largest difference over red, green, blue and alpha decides, so a single channel off by
    // more than the tolerance fails the check.
    const int d = std::max({std::abs(actual.red() - expected.red()), std::abs(actual.green() - expected.green()),
                            std::abs(actual.blue() - expected.blue()), std::abs(actual.alpha() - expected.alpha())});
    if (d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.name(QColor::HexArgb).toStdString() << ", expected "
                                         << expected.name(QColor::HexArgb).toStdString();
}

// A 32×32 icon of one colour, so any pixel inside its drawn rectangle shows that colour at the
// applied opacity.
RunningAppItem appWithColor(int32_t id, QColor color, bool active) {
    RunningAppItem item;
    item.id = id;
    item.icon = QImage(32, 32, QImage::Format_ARGB32_Premultiplied);
    item.icon.fill(color);
    item.isActive = active;
    return item;
}

const QColor orange = ViewColors::srgb(0.98, 0.70, 0.16);
const QColor red = ViewColors::srgb(0.98, 0.34, 0.38);
const QColor green = ViewColors::srgb(0.12, 0.84, 0.68);

TEST(StatusImageRender, WorkedLayoutPixels) {
    // The same worked layout as the layout test: 69 by 22 points gives 138×44 pixels.
    const QImage image = renderCompositeStatusImage(ringOnly(16), snapshotWith(1), SystemMetrics::empty(),
                                                    {appWithColor(1, Qt::blue, false), appWithColor(2, Qt::red, true)});
    EXPECT_EQ(image.size(), QSize(138, 44));
    EXPECT_DOUBLE_EQ(image.devicePixelRatio(), 2.0);
    const QColor label = ViewColors::label(QApplication::palette());
    // The separator covers x 24 to 25 and y 5 to 17 in the label colour at 0.18 alpha, so a point
    // left of it or below y 5 is clear.
    EXPECT_TRUE(near(pixelAt(image, 24.5, 11), ViewColors::withAlpha(label, 0.18), 2));
    EXPECT_EQ(pixelAt(image, 23.5, 11).alpha(), 0);
    EXPECT_EQ(pixelAt(image, 24.5, 4.5).alpha(), 0);  // the separator ends at y 5
    // The inactive icon at 0.85 opacity from y 3; the active one at full opacity from y 4.
    EXPECT_TRUE(near(pixelAt(image, 31.5, 3.5), QColor(0, 0, 255, 217), 2));
    // x 30.5 lies in the gap before the first icon, which starts at x 31.
    EXPECT_EQ(pixelAt(image, 30.5, 10).alpha(), 0);
    EXPECT_TRUE(near(pixelAt(image, 51.5, 4.5), QColor(Qt::red)));
    // Below y 4 the active icon has not started yet.
    EXPECT_NE(pixelAt(image, 51.5, 3.5), QColor(Qt::red));
    // The focus dot under the active icon, centred at x 59, y 2.1.
    EXPECT_TRUE(near(pixelAt(image, 59, 2.1), ViewColors::withAlpha(label, 0.75), 6));
    // x 45 is under the inactive icon, which gets no dot.
    EXPECT_EQ(pixelAt(image, 45, 2.1).alpha(), 0);
}

TEST(StatusImageRender, LabelColourComesFromThePalette) {
    QPalette dark = QApplication::palette();
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    const QImage image = renderCompositeStatusImage(ringOnly(16), snapshotWith(1), SystemMetrics::empty(),
                                                    {appWithColor(1, Qt::blue, false)}, dark);
    // Only the palette argument changed, so the separator follows WindowText: white at 0.18 alpha
    // is about 46.
    EXPECT_TRUE(near(pixelAt(image, 24.5, 11), QColor(255, 255, 255, 46), 2));
}

TEST(StatusImageRender, RingArcColours) {
    // S = 22: ring centre (13, 11), radius 9, line 2.86.
    struct Case {
        const char* name;
        QuotaSnapshot snapshot;
        double probeDegrees;
        std::optional<QColor> expected;  // nothing: no arc there, only the faint track
    };
    // Angles are y-up degrees measured from three o'clock. From the cases, the arc starts at
    // twelve and runs clockwise for the remaining share: 0.2 covers 90 down to 18, so 54 is on it,
    // and 0.5 stops at 270, leaving 200 on the track. Below 0.2 the arc is red and above 0.5 it is
    // green. Over quota forces red, 0.01 leaves only the track, and 1.4 covers the whole circle.
    const Case cases[] = {
        {"0.2 is amber", snapshotWith(0.2), 54, orange},
        {"0.5 is amber", snapshotWith(0.5), 0, orange},
        {"0.5 ends at six o'clock", snapshotWith(0.5), 200, std::nullopt},
        {"0.19 is red", snapshotWith(0.19), 60, red},
        {"0.51 is green", snapshotWith(0.51), 0, green},
        {"0.01 draws no arc", snapshotWith(0.01), 90, std::nullopt},
        {"1.4 is a full green circle", snapshotWith(1.4), 270, green},
        {"over quota is red", snapshotWith(0.9, true), 0, red},
    };
    const QColor track = ringTrackColor(QApplication::palette());
    for (const Case& c : cases) {
        // The picture is 22 + 4 = 26 points wide, which is 52 pixels.
        const QImage image = renderCompositeStatusImage(ringOnly(22), c.snapshot, SystemMetrics::empty(), {});
        ASSERT_EQ(image.size(), QSize(52, 44));
        // 11 - 2.002 = 8.998, a radius that falls inside the stroke, which is 0.13 * 22 = 2.86
        // wide.
        const double radius = 0.5 * 22 - 0.7 * 0.13 * 22;
        const double a = c.probeDegrees * M_PI / 180;
        const QColor pixel = pixelAt(image, 13 + radius * std::cos(a), 11 + radius * std::sin(a));
        EXPECT_TRUE(near(pixel, c.expected.value_or(track), 4)) << c.name;
    }
}

TEST(StatusImageRender, ActivityDotIsDrawnEvenWithoutAnArc) {
    const QImage image =
        renderCompositeStatusImage(ringOnly(22), snapshotWith(0, false, true), SystemMetrics::empty(), {});
    // The blue activity dot sits at the ring centre whenever the snapshot is active, even though a
    // ratio of 0 draws no arc. An idle snapshot leaves the centre clear.
    EXPECT_TRUE(near(pixelAt(image, 13, 11), ViewColors::srgb(0.18, 0.68, 0.98)));
    const QImage idle = renderCompositeStatusImage(ringOnly(22), snapshotWith(0), SystemMetrics::empty(), {});
    EXPECT_EQ(pixelAt(idle, 13, 11).alpha(), 0);
}

TEST(StatusImageRender, MiniBarColoursAndMinimumFill) {
    // Main icon off and resources shown as mini bars, so the picture holds only the 22-point pair
    // of bars plus margins.
    QuotaSettings settings = ringOnly(16);
    settings.showMainIcon = false;
    settings.showResourcesInBar = true;
    settings.resourceBarStyle = ResourceBarStyle::miniBars;
    const QPalette palette = QApplication::palette();
    struct Case {
        double cpu;
        uint64_t memoryUsed;
        uint64_t memoryTotal;
        QColor cpuColor;
        QColor memoryColor;
    };
    // These cases pin the colour steps. CPU 0.65 is cyan, 0.85 orange and 0.86 red. Memory at 65%
    // is mint, 66% orange and 86% red. 0 used of 0 total falls in the lowest step for both bars.
    const Case cases[] = {
        {0.85, 65, 100, ViewColors::systemOrange(palette), ViewColors::systemMint(palette)},
        {0.86, 86, 100, ViewColors::systemRed(palette), ViewColors::systemRed(palette)},
        {0.65, 66, 100, ViewColors::systemCyan(palette), ViewColors::systemOrange(palette)},
        {0.0, 0, 0, ViewColors::systemCyan(palette), ViewColors::systemMint(palette)},
    };
    for (const Case& c : cases) {
        const SystemMetrics metrics = SystemMetrics::make(Instant{}, c.cpu, c.memoryUsed, c.memoryTotal);
        const QImage image = renderCompositeStatusImage(settings, snapshotWith(1), metrics, {});
        ASSERT_EQ(image.size(), QSize(52, 44));  // 22 + 4, above the minimum of 18
        // Bars from y 4: CPU at x 5...10, memory at x 14...19. Even a value of 0 fills 1.68.
        EXPECT_TRUE(near(pixelAt(image, 7.5, 5), c.cpuColor)) << c.cpu;
        EXPECT_TRUE(near(pixelAt(image, 16.5, 5), c.memoryColor)) << c.memoryUsed;
    }
    // With empty metrics, a point at y 7 lies above the minimum fill, so it shows only the bar's
    // track in the label colour at 0.16 alpha.
    const QImage empty = renderCompositeStatusImage(settings, snapshotWith(1), SystemMetrics::empty(), {});
    EXPECT_TRUE(near(pixelAt(empty, 16.5, 7), ViewColors::withAlpha(ViewColors::label(palette), 0.16), 2));
    // Even 0 fills 1.68 so the bar stays visible. 1.5 gives 14 rather than 21, so fills past the
    // top are held at 14.
    EXPECT_DOUBLE_EQ(miniBarFillHeight(0), 1.68);
    EXPECT_DOUBLE_EQ(miniBarFillHeight(1.5), 14);
}

TEST(StatusImageRender, QuotaTextForms) {
    QuotaSnapshot snapshot = snapshotWith(0.73);
    // 1,000,000 input plus 234,567 output is 1,234,567, shown as 1.23M, and cache reads are left
    // out of that count.
    snapshot.totals5h.inputTokens = 1000000;
    snapshot.totals5h.outputTokens = 234567;
    snapshot.totals5h.cacheReadTokens = 9000000;  // never counted
    const auto formatQuotaText = [](const QuotaSnapshot& s, QuotaBarFormat format) {
        return StatusFigures::formatQuotaText(DisplayFigures::of(s, SystemMetrics::empty()), format);
    };
    EXPECT_EQ(formatQuotaText(snapshot, QuotaBarFormat::remainingPercent), "73%");
    EXPECT_EQ(formatQuotaText(snapshot, QuotaBarFormat::actualTokens), "1.23M");
    EXPECT_EQ(formatQuotaText(snapshot, QuotaBarFormat::both), "73%\u00B71.23M");
    // 0.5% remaining shows as 1% rather than 0%.
    EXPECT_EQ(formatQuotaText(snapshotWith(0.005), QuotaBarFormat::remainingPercent), "1%");
}

TEST(StatusImageRender, ResourceTextsAndWidths) {
    const DisplayFigures figures = DisplayFigures::of(snapshotWith(1), SystemMetrics::make(Instant{}, 0.125, 0, 0));
    // 12.5% shows as 13%, and memory with a total of 0 shows 0%.
    EXPECT_EQ(StatusFigures::stackedCpuLine(figures), "C 13%");
    EXPECT_EQ(StatusFigures::stackedMemoryLine(figures), "M 0%");
    EXPECT_EQ(StatusFigures::inlineResourceLine(figures), "CPU 13% \u00B7 RAM 0%");
    const auto measureResourceWidth = [&](const QuotaSettings& settings) {
        return halvorn::measureResourceWidth(StatusImageInputs::from(settings, figures, {}));
    };
    QuotaSettings settings;
    settings.resourceBarStyle = ResourceBarStyle::miniBars;
    // Mini bars take a fixed 22 points. The text styles depend on the font, so only the stacked
    // width being whole and the inline form being wider are checked.
    EXPECT_EQ(measureResourceWidth(settings), 22);
    settings.resourceBarStyle = ResourceBarStyle::compactStacked;
    const double stacked = measureResourceWidth(settings);
    EXPECT_EQ(stacked, std::floor(stacked));
    EXPECT_GT(stacked, 15);
    settings.resourceBarStyle = ResourceBarStyle::inlineText;
    EXPECT_GT(measureResourceWidth(settings), stacked);
    settings.showResourcesInBar = false;
    // With resources hidden no width is reserved, whatever the style.
    EXPECT_EQ(measureResourceWidth(settings), 0);
}

TEST(StatusImageRender, WidthFollowsTheMeasuredText) {
    QuotaSettings settings;
    settings.showResourcesInBar = false;
    const StatusImageLayout layout = measureStatusImage(
        StatusImageInputs::from(settings, DisplayFigures::of(snapshotWith(0.73), SystemMetrics::empty()), {}));
    ASSERT_TRUE(layout.quotaText);
    EXPECT_GT(layout.quotaText->width(), 15);
    // The width is icon 16 + text + gap 6 + margins 4, rounded up to whole points, and the
    // rendered image is twice that in pixels.
    EXPECT_EQ(layout.imageWidth, static_cast<int>(std::ceil(16 + layout.quotaText->width() + 6 + 4)));
    const QImage image = renderCompositeStatusImage(settings, snapshotWith(0.73), SystemMetrics::empty(), {});
    EXPECT_EQ(image.width(), 2 * layout.imageWidth);
}

TEST(StatusImageRender, UnresolvableMainIconsShowTheRing) {
    const QuotaSnapshot snapshot = snapshotWith(0.4, false, true);
    // Each unresolvable case below must give pixels identical to this picture drawn with the
    // default main icon style.
    const QImage ring = renderCompositeStatusImage(ringOnly(16), snapshot, SystemMetrics::empty(), {});
    QTemporaryDir dir;
    const std::string notAnImage = (dir.path() + "/icon.png").toStdString();
    {
        // The file exists but holds text, so only the decoding step can fail.
        QFile file(QString::fromStdString(notAnImage));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not an image");
    }
    struct Case {
        const char* name;
        MainIconStyle style;
        std::string symbol;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"unknown symbol", MainIconStyle::sfSymbol, "no.such.symbol", std::nullopt},
        {"absent path", MainIconStyle::customImage, "sparkles", std::nullopt},
        {"missing file", MainIconStyle::customImage, "sparkles", "/nonexistent/icon.png"},
        {"unreadable file", MainIconStyle::customImage, "sparkles", notAnImage},
    };
    for (const Case& c : cases) {
        QuotaSettings settings = ringOnly(16);
        settings.mainIconStyle = c.style;
        settings.selectedSFSymbol = c.symbol;
        settings.customIconPath = c.path;
        EXPECT_EQ(renderCompositeStatusImage(settings, snapshot, SystemMetrics::empty(), {}), ring) << c.name;
    }
}

TEST(StatusImageRender, SymbolAndCustomImageMainIcons) {
    QuotaSettings settings = ringOnly(16);
    settings.mainIconStyle = MainIconStyle::sfSymbol;
    settings.selectedSFSymbol = "hexagon.fill";
    const QColor label = ViewColors::label(QApplication::palette());
    QImage image = renderCompositeStatusImage(settings, snapshotWith(1), SystemMetrics::empty(), {});
    // Point (10, 11) is the middle of the 16-point icon square, which starts at (2, 3).
    EXPECT_TRUE(near(pixelAt(image, 10, 11), label));  // the middle of the hexagon, in the label colour

    QTemporaryDir dir;
    const QString path = dir.path() + "/icon.png";
    QImage blue(64, 64, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(path));
    settings.mainIconStyle = MainIconStyle::customImage;
    settings.customIconPath = path.toStdString();
    image = renderCompositeStatusImage(settings, snapshotWith(1), SystemMetrics::empty(), {});
    EXPECT_TRUE(near(pixelAt(image, 10, 11), QColor(Qt::blue)));
    // (2.2, 3.2) lies just inside the square's corner, which rounding clips for a full-colour
    // image.
    EXPECT_EQ(pixelAt(image, 2.2, 3.2).alpha(), 0);  // the rounded corner is clipped
    // As a template the image is tinted with the label colour and fills the whole square, corners
    // included.
    settings.customIconTemplate = true;
    image = renderCompositeStatusImage(settings, snapshotWith(1), SystemMetrics::empty(), {});
    EXPECT_TRUE(near(pixelAt(image, 10, 11), label));
    EXPECT_TRUE(near(pixelAt(image, 2.2, 3.2), label));  // stretched over the square, corners included
}

TEST(StatusImageRender, TintKeepsTheAlphaShape) {
    QImage source(4, 2, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::transparent);
    source.setPixelColor(0, 0, QColor(255, 0, 0, 255));
    source.setPixelColor(1, 0, QColor(0, 255, 0, 128));
    // Each pixel takes the tint's colour but keeps its own alpha: opaque red becomes opaque tint,
    // half-transparent green keeps 128, and clear stays clear.
    const QImage tinted = tintImage(source, QColor(10, 20, 30));
    EXPECT_TRUE(near(tinted.pixelColor(0, 0), QColor(10, 20, 30, 255)));
    EXPECT_TRUE(near(tinted.pixelColor(1, 0), QColor(10, 20, 30, 128)));
    EXPECT_EQ(tinted.pixelColor(2, 0).alpha(), 0);
}

// Figures keep their width as digits change, so the picture does not jitter: in the face the
// picture uses and in one whose digits are proportional (as GNOME's Cantarell's are).
TEST(StatusImageRender, FiguresOfEqualDigitCountKeepTheirWidth) {
    const QFont proportional = testing::proportionalDigitsFace();
    ASSERT_FALSE(proportional.family().isEmpty()) << "no installed face has proportional digits";
    // This face's digits differ in width, so equal results show that textWidth itself evens out
    // the digits.
    for (const QFont& font : {proportional, StatusTypography::quotaTextFont(), StatusTypography::stackedCpuFont()}) {
        for (const auto& [a, b] : {std::pair{"1%", "8%"}, {"11%·1.1M", "88%·8.8M"}, {"C 1% M 10%", "C 9% M 48%"}}) {
            EXPECT_DOUBLE_EQ(StatusTypography::textWidth(a, font), StatusTypography::textWidth(b, font))
                << font.family().toStdString() << ": " << a << " vs " << b;
        }
    }
    QuotaSettings settings;
    settings.quotaBarFormat = QuotaBarFormat::remainingPercent;
    // The same holds for whole pictures: 1% against 8% and 11% against 88% give equal image
    // widths.
    for (const auto& [a, b] : {std::pair{0.01, 0.08}, {0.11, 0.88}}) {
        SystemMetrics metrics = SystemMetrics::empty();
        EXPECT_EQ(renderCompositeStatusImage(settings, snapshotWith(a), metrics, {}).width(),
                  renderCompositeStatusImage(settings, snapshotWith(b), metrics, {}).width())
            << a << " vs " << b;
    }
}

}  // namespace
}  // namespace halvorn
