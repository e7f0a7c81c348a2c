// The console at its smallest window: every text is shown whole (wrapped where it is long),
// nothing is cut at the right edge of the tab, and the scroll bars are the slim ones.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetricsF>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTranslator>

#include "InterfaceTranslation.h"

#include "components/GlidingSegmentedControl.h"
#include "components/TextLine.h"
#include "console/ManagerWindowView.h"
#include "views/popover/PopoverFixture.h"

namespace halvorn {
namespace {

using Setup = std::function<void(QuotaSettings&)>;

// One parameter: a readable name, the tab to open, and an optional change made to the settings
// before they are stored.
struct FitCase {
    const char* name;
    ManagerTab tab;
    Setup setup;
};

// Lets googletest print the case by its name rather than as raw bytes.
void PrintTo(const FitCase& fitCase, std::ostream* out) { *out << fitCase.name; }

// What the user sees of a text that does not fit: empty when it is whole.
std::string cutShort(const TextLine& line) {
    // Measures with the line's own font, so the result matches how the line is painted.
    const QFontMetricsF metrics(line.textFont());
    // Half a pixel of tolerance absorbs the gap between the fractional advance and the widget's
    // integer width.
    if (metrics.horizontalAdvance(line.text()) <= line.width() + 0.5) return {};
    if (line.wordWrap()) {
        const QRectF wrapped = metrics.boundingRect(QRectF(0, 0, line.width(), 1e6), Qt::TextWordWrap, line.text());
        if (wrapped.width() <= line.width() + 0.5 && wrapped.height() <= line.height() + 0.5) return {};
    }
    // The message gives the text with its one-line size and the size it was given.
    return QStringLiteral("\"%1\" needs %2 x %3, has %4 x %5")
        .arg(line.text())
        .arg(metrics.horizontalAdvance(line.text()))
        .arg(metrics.height())
        .arg(line.width())
        .arg(line.height())
        .toStdString();
}

class ConsoleFitTest : public ::testing::TestWithParam<FitCase> {
protected:
    // Builds a store with nine applications and one conversation, applies the case's setup,
    // selects the tab, then opens the console at its minimum size.
    ManagerWindowView& open(bool dark) {
        for (int32_t pid = 10; pid < 19; ++pid) {
            // The names are indexed by pid - 10, which runs from 0 to 8 over the loop's nine pids.
            static const char* const names[] = {"Files",    "Terminal", "Text Editor",  "Web Browser", "Mail",
                                                "Calendar", "Music",    "Image Viewer", "Calculator"};
            fixture.applications.push_back(testing::PopoverFixture::application(pid, names[pid - 10], Qt::blue));
        }
        fixture.frontmost = 11;
        fixture.addConversation({120000, 340000, 80000}, 70);
        fixture.build();
        fixture.refresh();
        QuotaSettings settings = fixture.store->settings();
        // Cases with an empty setup keep the fixture's settings.
        if (GetParam().setup) GetParam().setup(settings);
        fixture.store->settingsStore().setSettings(settings);
        // The tab is selected before the view is built, so the view opens on it.
        fixture.store->setSelectedManagerTab(GetParam().tab);
        view = std::make_unique<ManagerWindowView>(*fixture.store, [] {});
        // Only the window colour and the window text are darkened.
        if (dark) {
            QPalette palette = view->palette();
            palette.setColor(QPalette::Window, QColor(38, 38, 40));
            palette.setColor(QPalette::WindowText, QColor(236, 236, 236));
            view->setPalette(palette);
        }
        view->resize(ManagerWindowView::minimumWidth, ManagerWindowView::minimumHeight);
        view->show();
        // Processing events lets the layouts settle before the sizes are read.
        QApplication::processEvents();
        return *view;
    }

    testing::PopoverFixture fixture;
    std::unique_ptr<ManagerWindowView> view;
};

// Every text and segment of the console's tab, whole, and nothing past the right edge.
void expectEveryTextWhole(ManagerWindowView& console) {
    // The minimum window is 720 by 480; any other size means the view did not accept the minimum.
    ASSERT_EQ(console.size(), QSize(720, 480));
    int checked = 0;
    for (const TextLine* line : console.findChildren<TextLine*>()) {
        // Hidden lines and empty lines are skipped, and only lines visible within the console are
        // checked.
        if (!line->isVisibleTo(&console) || line->text().isEmpty()) continue;
        ++checked;
        EXPECT_EQ(cutShort(*line), "") << line->objectName().toStdString();
    }
    // More than three checked lines shows the walk really reached the tab's content, so the test
    // cannot pass with nothing checked.
    EXPECT_GT(checked, 3) << "the walk reached the tab's texts";
    for (const GlidingSegmentedControl* control : console.findChildren<GlidingSegmentedControl*>()) {
        if (!control->isVisibleTo(&console)) continue;
        const QFontMetricsF metrics(control->font());
        for (int i = 0; i < control->items().size(); ++i) {
            // Each label must leave at least 4 px of its segment free.
            EXPECT_LE(metrics.horizontalAdvance(control->items()[i]), control->segmentRect(i).width() - 4)
                << control->objectName().toStdString() << ": " << control->items()[i].toStdString();
        }
    }
    // Nothing reaches past the right edge, where there is no horizontal scroll bar.
    const auto* scroll = console.findChild<QScrollArea*>(QStringLiteral("tabScrollArea"));
    ASSERT_NE(scroll, nullptr);
    // Content no wider than the viewport means nothing needs a horizontal scroll.
    EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
}

TEST_P(ConsoleFitTest, EveryTextIsWholeAtTheMinimumSize) { expectEveryTextWhole(open(false)); }

// The English texts are longer than the Chinese ones they translate: they fit as well.
TEST_P(ConsoleFitTest, EveryEnglishTextIsWholeAtTheMinimumSize) {
    // Installs the English translation from the build folder before the console is built, so every
    // text is created in English.
    ASSERT_TRUE(installInterfaceTranslation({.lang = "en_US.UTF-8"}, {HALVORN_TRANSLATIONS_BUILD_FOLDER}));
    ManagerWindowView& console = open(false);
    // The overview button reading "Overview" shows that the translation took effect.
    EXPECT_EQ(console.findChild<QAbstractButton*>(QStringLiteral("tab-overview"))->text(), QStringLiteral("Overview"));
    expectEveryTextWhole(console);
    // Destroys the view, then removes and deletes every translator the application owns, so later
    // tests see the untranslated texts.
    view.reset();
    for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

// Slim, without arrow buttons, and drawn in the console's own colours, light and then dark.
TEST_P(ConsoleFitTest, ScrollBarIsSlimAndFollowsThePalette) {
    // One console is checked in light and then, after its palette changes, in dark.
    ManagerWindowView& console = open(false);
    auto* scroll = console.findChild<QScrollArea*>(QStringLiteral("tabScrollArea"));
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    for (const bool dark : {false, true}) {
        if (dark) {
            QPalette palette = console.palette();
            palette.setColor(QPalette::Window, QColor(38, 38, 40));
            palette.setColor(QPalette::WindowText, QColor(236, 236, 236));
            console.setPalette(palette);
            QApplication::processEvents();
        }
        // A range and page step are set so that the bar has a handle to draw.
        bar->setRange(0, 400);
        bar->setPageStep(100);
        bar->setValue(0);
        bar->resize(bar->sizeHint().width(), 300);
        // Ten pixels at most counts as slim.
        EXPECT_LE(bar->sizeHint().width(), 10);
        QStyleOptionSlider option;
        // The option is taken from the bar, then given a vertical orientation and the same maximum
        // and page step.
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.maximum = 400;
        option.pageStep = 100;
        // SC_ScrollBarSubLine is the up arrow; an empty rectangle means the style draws no arrow.
        const QRect up = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine, bar);
        EXPECT_TRUE(up.isEmpty()) << "no arrow buttons: " << up.height();
        // The image is filled with the console's own backdrop, so any pixel the bar leaves
        // unpainted matches it exactly.
        const QColor backdrop = dark ? QColor(38, 38, 40) : QColor(239, 239, 239);
        QImage image(bar->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(backdrop);
        bar->render(&image, {}, {}, QWidget::DrawChildren);
        // Down the middle: the track is clear and the handle stands out from it.
        int handleDifference = 0;
        int clear = 0;
        for (int y = 0; y < image.height(); ++y) {
            // Each row's lightness difference is taken down the middle column, the only column
            // sampled.
            const int difference = image.pixelColor(image.width() / 2, y).lightness() - backdrop.lightness();
            // Keeps the difference of largest magnitude with its sign, so that lighter and darker
            // can be told apart.
            handleDifference = std::abs(difference) > std::abs(handleDifference) ? difference : handleDifference;
            if (difference == 0) ++clear;
        }
        // More than half the rows unchanged means the track is left clear.
        EXPECT_GT(clear, image.height() / 2) << "a clear track";
        if (dark) {
            EXPECT_GT(handleDifference, 30) << "a light handle on the dark console";
        } else {
            EXPECT_LT(handleDifference, -30) << "a darker handle on the light console";
        }
    }
}

// Status bar off, custom preset and the floating HUD on: the console as used without the status
// bar.
void statusBarOff(QuotaSettings& s) {
    s.isStatusBarEnabled = false;
    s.preset = QuotaPreset::custom;
    s.showFloatingHUD = true;
}
void symbolIcon(QuotaSettings& s) { s.mainIconStyle = MainIconStyle::sfSymbol; }
void customIcon(QuotaSettings& s) { s.mainIconStyle = MainIconStyle::customImage; }
void frontmostOnly(QuotaSettings& s) { s.runningAppsMode = RunningAppsMode::frontmostOnly; }

// Nine cases over the four tabs; the last argument names each test after its case.
INSTANTIATE_TEST_SUITE_P(Tabs, ConsoleFitTest,
                         ::testing::Values(FitCase{"overview", ManagerTab::overview, {}},
                                           FitCase{"overviewOff", ManagerTab::overview, statusBarOff},
                                           FitCase{"quota", ManagerTab::quota, {}},
                                           FitCase{"quotaCustom", ManagerTab::quota, statusBarOff},
                                           FitCase{"appearance", ManagerTab::appearance, {}},
                                           FitCase{"appearanceSymbol", ManagerTab::appearance, symbolIcon},
                                           FitCase{"appearanceCustom", ManagerTab::appearance, customIcon},
                                           FitCase{"apps", ManagerTab::appsAndResources, {}},
                                           FitCase{"appsFrontmost", ManagerTab::appsAndResources, frontmostOnly}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace halvorn
