/*
 * Exercises the capsule bar widget against a store harness. Each test seeds system metrics and a
 * fake workspace of two running applications, builds the store with the given quota settings, then
 * shows a 400 by 54 CapsuleView and checks its children, layout, signals and rendered pixels.
 * show() must follow SetUp's seeding, because it builds and refreshes the store before the view
 * reads it. Loops that show several views reset the view, call resetParts() and rerun SetUp() so
 * each case starts from the same state. Metric changes go through refreshSystemMetrics() and
 * finishWork() before the view is inspected.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QLayout>
#include <QSignalSpy>
#include <QTest>

#include "StoreHarness.h"
#include "capsule/CapsuleAppButton.h"
#include "capsule/CapsuleAppStrip.h"
#include "capsule/CapsuleDivider.h"
#include "capsule/CapsuleSymbolButton.h"
#include "capsule/CapsuleView.h"
#include "components/MainIconPreviewBadge.h"
#include "components/TextLine.h"
#include "model/TokenTotals.h"
#include "views/ProportionalDigitsFace.h"

namespace halvorn {
namespace {

// Builds a fake running application whose bundle identifier comes from the name: pid 733 and
// "Terminal" give org.example.Terminal. The 8 by 8 white icon gives the strip an opaque image to
// draw.
RunningApplication application(int32_t pid, const std::string& name) {
    RunningApplication a;
    a.processIdentifier = pid;
    a.bundleIdentifier = "org.example." + name;
    a.localizedName = name;
    a.icon = QImage(8, 8, QImage::Format_ARGB32);
    a.icon.fill(Qt::white);
    return a;
}

class CapsuleViewTest : public ::testing::Test, protected testing::StoreHarness {
protected:
    // Runs before each test and again by hand between loop cases. Terminal (733) is frontmost, so
    // it is expected first in the strip and Editor (501) dimmed. The metrics yield the C 12% and M
    // 48% texts the tests expect.
    void SetUp() override {
        metrics = SystemMetrics::make(now, 0.124, 48, 100);
        workspace->applications = {application(501, "Editor"), application(733, "Terminal")};
        workspace->frontmost = 733;
    }

    // The order matters. The store is built, given the settings and refreshed before the view is
    // created, so the view's first layout already sees both. Processing events after show() lets
    // layout settle before callers read geometry.
    CapsuleView& show(const QuotaSettings& settings) {
        build();
        store->settingsStore().setSettings(settings);
        refresh();
        view = std::make_unique<CapsuleView>(*store);
        view->resize(400, 54);
        view->show();
        QCoreApplication::processEvents();
        return *view;
    }

    // Held here so loop cases can destroy the view with reset() before building the next one.
    std::unique_ptr<CapsuleView> view;
};

// Turns off all four optional bar items; the console button is still expected to appear.
QuotaSettings everythingOff() {
    QuotaSettings s;
    s.showMainIcon = false;
    s.showQuotaInBar = false;
    s.showResourcesInBar = false;
    s.showRunningAppsInBar = false;
    return s;
}

TEST_F(CapsuleViewTest, ItemsFollowTheSettings) {
    struct Case {
        std::string name;
        QuotaSettings settings;
        bool icon, quota, resources, apps;
    };
    QuotaSettings noApps;
    noApps.showRunningAppsInBar = false;
    QuotaSettings onlyApps = everythingOff();
    onlyApps.showRunningAppsInBar = true;
    // The divider appears exactly when the application strip does, so both are checked against the
    // same flag.
    const std::vector<Case> cases = {
        {"defaults", QuotaSettings{}, true, true, true, true},
        {"no applications: no divider either", noApps, true, true, true, false},
        {"applications alone", onlyApps, false, false, false, true},
        {"everything off: the console button alone", everythingOff(), false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapsuleView& v = show(c.settings);
        EXPECT_EQ(v.mainIcon() != nullptr, c.icon);
        EXPECT_EQ(v.quotaText() != nullptr, c.quota);
        EXPECT_EQ(v.cpuText() != nullptr && v.memoryText() != nullptr, c.resources);
        EXPECT_EQ(v.divider() != nullptr, c.apps);
        EXPECT_EQ(v.apps() != nullptr, c.apps);
        ASSERT_NE(v.consoleButton(), nullptr);
        EXPECT_EQ(v.consoleButton()->toolTip(), QStringLiteral("打开 Halvorn 控制台"));
        EXPECT_EQ(v.consoleButton()->symbolName(), "slider.horizontal.3");
        EXPECT_EQ(v.consoleButton()->size(), QSize(20, 20));
        if (c.icon) {
            EXPECT_EQ(v.mainIcon()->badgeSize(), 16);
        }
        // The capsule: 36 high, centred, inside the 9-point margin.
        EXPECT_EQ(v.capsuleRect().height(), 36);
        // 9 above, 36 of capsule and 9 below fill the 54-high view exactly.
        EXPECT_EQ(v.capsuleRect().top(), 9);
        // Centring allows one pixel because an odd difference between capsule and view widths
        // cannot split evenly.
        EXPECT_LE(std::abs(v.capsuleRect().center().x() - v.rect().center().x()), 1);
        // The view was built on the store, so it is destroyed before resetParts() and SetUp()
        // rebuild the harness state for the next case.
        view.reset();
        resetParts();
        SetUp();
    }
}

TEST_F(CapsuleViewTest, QuotaAndResourceTexts) {
    struct Case {
        QuotaBarFormat format;
        QString text;
    };
    // With no usage records the quota reads 100% remaining and 0 tokens, which the three formats
    // below show alone or joined.
    records = {};
    for (const Case& c : std::vector<Case>{{QuotaBarFormat::remainingPercent, QStringLiteral("100%")},
                                           {QuotaBarFormat::actualTokens, QStringLiteral("0")},
                                           {QuotaBarFormat::both, QStringLiteral("100% · 0")}}) {
        QuotaSettings s;
        s.quotaBarFormat = c.format;
        CapsuleView& v = show(s);
        EXPECT_EQ(v.quotaText()->text(), c.text);
        EXPECT_EQ(v.cpuText()->text(), QStringLiteral("C 12%"));
        EXPECT_EQ(v.memoryText()->text(), QStringLiteral("M 48%"));
        // Laid out at full width.
        EXPECT_GE(v.quotaText()->width(), v.quotaText()->sizeHint().width());
        view.reset();
        resetParts();
        SetUp();
    }
}

TEST_F(CapsuleViewTest, FiguresFollowTheStore) {
    CapsuleView& v = show(QuotaSettings{});
    const int before = v.capsuleRect().width();
    // Listening starts after the first layout, so only changes caused by the new metrics are
    // counted.
    QSignalSpy moved(&v, &CapsuleView::capsuleGeometryChanged);
    // Raising CPU and memory to full lengthens both texts, so the capsule must grow and report it
    // through capsuleGeometryChanged.
    metrics = SystemMetrics::make(now, 1.0, 100, 100);
    store->refreshSystemMetrics();
    finishWork();
    EXPECT_EQ(v.cpuText()->text(), QStringLiteral("C 100%"));
    EXPECT_EQ(v.memoryText()->text(), QStringLiteral("M 100%"));
    EXPECT_GT(v.capsuleRect().width(), before) << "wider texts widen the capsule";
    EXPECT_GE(moved.count(), 1);
    // Never cut short, whichever way the texts change.
    for (double cpu : {0.1, 1.0, 0.05, 0.999, 0.5}) {
        // The CPU values alternate between short and long texts, so both shrinking and growing
        // relayouts are checked.
        metrics = SystemMetrics::make(now, cpu, 7, 100);
        store->refreshSystemMetrics();
        finishWork();
        for (TextLine* line : {v.quotaText(), v.cpuText(), v.memoryText()}) {
            EXPECT_GE(line->width(), line->sizeHint().width()) << line->text().toStdString();
        }
        // The row widget must track the capsule rect exactly after every relayout.
        EXPECT_EQ(v.row()->geometry(), v.capsuleRect());
    }
}

// The capsule is as wide as its content: figures that differ only in their digits leave its width
// as it was, also in a face whose digits are proportional.
TEST_F(CapsuleViewTest, FiguresOfEqualShapeKeepTheCapsuleWidth) {
    // A face with proportional digits gives 11 and 88 different ink widths, so equal capsule
    // widths below cannot come from the face alone.
    const QFont face = testing::proportionalDigitsFace();
    ASSERT_FALSE(face.family().isEmpty()) << "no installed face has proportional digits";
    // Declared before show(), so the face is already in place when the view is built and laid out.
    const testing::ApplicationFace applicationFace(face);
    CapsuleView& v = show(QuotaSettings{});
    struct Figures {
        double cpu;
        uint64_t memory;
    };
    std::vector<int> widths;
    // Every pair gives two-digit percentages, the same shape of text with different digits.
    for (const Figures f : {Figures{0.11, 11}, Figures{0.88, 88}, Figures{0.41, 70}}) {
        metrics = SystemMetrics::make(now, f.cpu, f.memory, 100);
        store->refreshSystemMetrics();
        finishWork();
        widths.push_back(v.capsuleRect().width());
    }
    EXPECT_EQ(v.cpuText()->text(), QStringLiteral("C 41%"));
    EXPECT_EQ(widths, std::vector<int>(widths.size(), widths.front()));
}

TEST_F(CapsuleViewTest, ApplicationButtons) {
    CapsuleView& v = show(QuotaSettings{});
    ASSERT_NE(v.apps(), nullptr);
    const auto& buttons = v.apps()->buttons();
    ASSERT_EQ(buttons.size(), 2u);
    // Most recently active first; the front one fully opaque, the other dimmed.
    EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("Terminal"));
    EXPECT_EQ(buttons[0]->iconOpacity(), 1.0);
    EXPECT_EQ(buttons[1]->toolTip(), QStringLiteral("Editor"));
    EXPECT_EQ(buttons[1]->iconOpacity(), 0.78);
    EXPECT_EQ(buttons[0]->size(), QSize(16, 16));
    EXPECT_EQ(buttons[1]->x() - buttons[0]->x(), 20) << "16 + 4 apart at the regular density";

    // Clicking Editor asks the workspace to activate pid 501, which the fake records in
    // activations.
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_FALSE(workspace->activations.empty());
    EXPECT_EQ(workspace->activations.back(), 501);
    EXPECT_EQ(v.apps()->buttons()[1]->iconOpacity(), 0.78) << "the click alone changes nothing";

    // The activation the desktop reports moves the icons and their opacity.
    workspace->frontmost = 501;
    workspace->emitActivated(501);
    QCoreApplication::processEvents();
    ASSERT_EQ(v.apps()->buttons().size(), 2u);
    EXPECT_EQ(v.apps()->buttons()[0]->toolTip(), QStringLiteral("Editor"));
    EXPECT_EQ(v.apps()->buttons()[0]->iconOpacity(), 1.0);
    EXPECT_EQ(v.apps()->buttons()[1]->iconOpacity(), 0.78);

    // The same list again leaves the buttons as they are.
    const CapsuleAppStrip* strip = v.apps();
    workspace->emitActivated(501);
    QCoreApplication::processEvents();
    EXPECT_EQ(v.apps(), strip);
}

TEST_F(CapsuleViewTest, SpacingByDensity) {
    struct Case {
        BarDensity density;
        int items;
        int appStep;  // icon 16 plus the application spacing, rounded
    };
    // Each density sets the row spacing and the step between icon origins. For example, compact
    // puts 6 between items and 19 between icons, about 3 beyond the 16-pixel icon.
    for (const Case& c :
         std::vector<Case>{{BarDensity::compact, 6, 19}, {BarDensity::regular, 8, 20}, {BarDensity::relaxed, 11, 22}}) {
        QuotaSettings s;
        s.barDensity = c.density;
        CapsuleView& v = show(s);
        EXPECT_EQ(v.row()->layout()->spacing(), c.items);
        const auto& buttons = v.apps()->buttons();
        ASSERT_EQ(buttons.size(), 2u);
        EXPECT_EQ(buttons[1]->x() - buttons[0]->x(), c.appStep);
        view.reset();
        resetParts();
        SetUp();
    }
}

TEST_F(CapsuleViewTest, ConsoleButtonAsksForTheConsole) {
    CapsuleView& v = show(QuotaSettings{});
    QTest::mouseClick(v.consoleButton(), Qt::LeftButton);  // nobody listens yet: nothing happens
    int requests = 0;
    // Counts only requests made after this connection, so the second click must emit
    // openManagerRequested exactly once.
    QObject::connect(&v, &CapsuleView::openManagerRequested, [&] { ++requests; });
    QTest::mouseClick(v.consoleButton(), Qt::LeftButton);
    EXPECT_EQ(requests, 1);
}

TEST_F(CapsuleViewTest, PaintsOpaqueOrGlass) {
    // Renders into a transparent image. Outside the capsule must stay clear; inside, the opaque
    // background gives alpha 255 and glass gives an alpha strictly between 100 and 255.
    CapsuleView& v = show(QuotaSettings{});
    for (bool opaque : {false, true}) {
        SCOPED_TRACE(opaque);
        v.setOpaqueBackground(opaque);
        QImage image(v.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        v.render(&image, {}, {}, QWidget::DrawChildren);
        const QRect capsule = v.capsuleRect();
        EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0) << "nothing outside the capsule";
        // Sampled 20 in from the left and 3 down from the top, past the rounded end but still
        // inside the fill.
        const int inside = qAlpha(image.pixel(capsule.left() + 20, capsule.top() + 3));
        if (opaque) {
            EXPECT_EQ(inside, 255);
        } else {
            EXPECT_GT(inside, 100);
            EXPECT_LT(inside, 255);
        }
        // The capsule's top-left corner lies outside its region because the ends are rounded.
        EXPECT_FALSE(v.capsuleRegion().contains(QPoint(capsule.left(), capsule.top()))) << "rounded ends";
        EXPECT_TRUE(v.capsuleRegion().contains(capsule.center()));
    }
}

TEST_F(CapsuleViewTest, FollowsLightAndDarkPalettes) {
    CapsuleView& v = show(QuotaSettings{});
    // With an opaque background, the fill follows the palette's Window colour and the quota text
    // follows its WindowText colour.
    v.setOpaqueBackground(true);
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        QPalette palette = v.palette();
        palette.setColor(QPalette::Window, dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(0xf2, 0xf2, 0xf2));
        palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
        v.setPalette(palette);
        QImage image(v.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        v.render(&image, {}, {}, QWidget::DrawChildren);
        const QColor fill = image.pixelColor(v.capsuleRect().left() + 20, v.capsuleRect().top() + 3);
        if (dark) {
            EXPECT_LT(fill.lightness(), 80);
        } else {
            EXPECT_GT(fill.lightness(), 200);
        }
        EXPECT_EQ(v.quotaText()->color(), dark ? QColor(Qt::white) : QColor(Qt::black));
    }
}

// Contrast ratio of two opaque colours (relative luminance, as the web's guidelines define it).
double contrast(const QColor& a, const QColor& b) {
    // Each channel is linearised from sRGB and then weighted into relative luminance. White gives
    // 1 and black gives 0, so their ratio is (1 + 0.05) / (0 + 0.05) = 21.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The larger luminance goes on top, so the ratio is at least 1 whichever order the colours are
    // passed in.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Over a white window the see-through capsule keeps its secondary texts (CPU and memory) easy to
// read in either appearance: the strongest text pixel against the glass beside it, at least 4.5:1.
TEST_F(CapsuleViewTest, SecondaryTextsReadOverAWhiteWindow) {
    QuotaSettings settings;
    settings.showRunningAppsInBar = false;
    CapsuleView& capsule = show(settings);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        QPalette palette = capsule.palette();
        palette.setColor(QPalette::Window, dark ? QColor(38, 38, 40) : QColor(239, 239, 239));
        palette.setColor(QPalette::WindowText, dark ? QColor(236, 236, 236) : QColor(0, 0, 0));
        capsule.setPalette(palette);
        QCoreApplication::processEvents();
        QImage image(capsule.size(), QImage::Format_ARGB32_Premultiplied);
        // The white fill acts as the window beneath the see-through capsule before the view is
        // drawn over it.
        image.fill(Qt::white);
        capsule.render(&image, {}, {}, QWidget::DrawChildren);
        // The CPU text's rectangle in capsule coordinates; the glass colour is sampled 2 pixels
        // left of it at mid-height.
        const QRect text = QRect(capsule.cpuText()->mapTo(&capsule, QPoint(0, 0)), capsule.cpuText()->size());
        const QColor glass = image.pixelColor(text.left() - 2, text.center().y());
        // Starts at 1, the lowest possible ratio, and keeps the highest ratio found over every
        // pixel of the text box.
        double best = 1;
        for (int y = text.top(); y <= text.bottom(); ++y) {
            for (int x = text.left(); x <= text.right(); ++x)
                best = std::max(best, contrast(image.pixelColor(x, y), glass));
        }
        EXPECT_GE(best, 4.5) << "glass " << glass.name().toStdString();
        // And the capsule has an outline on white: its top edge is not white.
        const QRect shape = capsule.capsuleRect();
        EXPECT_LT(image.pixelColor(shape.center().x(), shape.top()).lightness(), 225);
    }
}

}  // namespace
}  // namespace halvorn
