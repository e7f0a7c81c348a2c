// Renders the console on its tabs, light and dark, for a fixture store into PNG files,
// so that anyone can look at what it draws: halvorn_console_screenshots <folder>.
#include <cstdio>
#include <functional>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>

#include "InterfaceTranslation.h"
#include "console/ManagerWindowView.h"
#include "views/popover/PopoverFixture.h"

namespace halvorn {
namespace {

// Starts from the style's standard palette and darkens the window, base and button roles, lightens
// their text, and sets a blue highlight.
QPalette darkPalette() {
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, QColor(38, 38, 40));
    palette.setColor(QPalette::WindowText, QColor(236, 236, 236));
    palette.setColor(QPalette::Base, QColor(28, 28, 30));
    palette.setColor(QPalette::Text, QColor(236, 236, 236));
    palette.setColor(QPalette::Button, QColor(58, 58, 60));
    palette.setColor(QPalette::ButtonText, QColor(236, 236, 236));
    palette.setColor(QPalette::Highlight, QColor(10, 132, 255));
    return palette;
}

// Whatever a picture needs beyond the common fixture, done on the built store.
using Setup = std::function<void(testing::PopoverFixture&)>;

// Builds the console over a fresh fixture store and returns it painted at twice its size; the
// default 760 by 520 gives a 1520 by 1040 image.
QImage console(const QPalette& palette, ManagerTab tab, bool statusBarOn, const Setup& setup = {}, int height = 520,
               int width = 760) {
    testing::PopoverFixture fixture;
    for (int32_t pid = 10; pid < 19; ++pid) {
        static const char* const names[] = {"Files",    "Terminal", "Text Editor",  "Web Browser", "Mail",
                                            "Calendar", "Music",    "Image Viewer", "Calculator"};
        fixture.applications.push_back(
            testing::PopoverFixture::application(pid, names[pid - 10], QColor::fromHsv((pid * 53) % 360, 150, 220)));
    }
    fixture.frontmost = 11;
    // Three conversations whose steps are 70, 2400 and 9000 seconds old.
    fixture.addConversation({120000, 340000, 80000, 260000}, 70);
    fixture.addConversation({900000, 150000}, 2400);
    fixture.addConversation({400000}, 9000);
    fixture.build();
    fixture.refresh();
    QuotaSettings settings = fixture.store->settings();
    settings.isStatusBarEnabled = statusBarOn;
    // With the status bar on the preset is pro; with it off the preset is custom and the floating
    // HUD is shown.
    settings.preset = statusBarOn ? QuotaPreset::pro : QuotaPreset::custom;
    settings.showFloatingHUD = !statusBarOn;
    fixture.store->settingsStore().setSettings(settings);
    // The remaining percentage of 64 is synced only in custom mode.
    if (!statusBarOn) fixture.store->settingsStore().syncRemainingPercentage(64);
    // The setup runs after these settings are stored, so a setup that reads the settings builds on
    // them.
    if (setup) setup(fixture);
    fixture.store->setSelectedManagerTab(tab);
    ManagerWindowView view(*fixture.store, [] {});
    view.setPalette(palette);
    view.resize(width, height);
    view.show();
    QApplication::processEvents();
    // A device pixel ratio of 2 lets the view paint in its own coordinates while filling twice as
    // many pixels each way.
    QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    // The image starts transparent so that any area the view leaves unpainted stays transparent.
    image.fill(Qt::transparent);
    view.render(&image);
    return image;
}

void chooseSymbol(testing::PopoverFixture& fixture) {
    QuotaSettings settings = fixture.store->settings();
    settings.mainIconStyle = MainIconStyle::sfSymbol;
    settings.selectedSFSymbol = "bolt.circle";
    settings.iconSize = 18;
    fixture.store->settingsStore().setSettings(settings);
}

// Imports a small picture the way the user would, through the image picker.
void importImage(testing::PopoverFixture& fixture) {
    // The picture is written into the fixture's application support folder.
    const QString picked = QString::fromStdString((fixture.applicationSupport.path() / "picked.png").string());
    QImage picture(64, 64, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 120, 40));
    painter.setPen(Qt::NoPen);
    // An orange disc with a white bar across it.
    painter.drawEllipse(QRectF(6, 6, 52, 52));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(26, 16, 12, 32));
    painter.end();
    picture.save(picked);
    // The fake image picker answers with this path, so the import takes the same route as a user's
    // choice.
    fixture.imagePicker->answer = picked.toStdString();
    fixture.store->settingsStore().pickAndImportCustomIcon();
}

// Custom image chosen with no file imported, to picture that empty state.
void customImageWithoutFile(testing::PopoverFixture& fixture) {
    QuotaSettings settings = fixture.store->settings();
    settings.mainIconStyle = MainIconStyle::customImage;
    fixture.store->settingsStore().setSettings(settings);
}

// Only the frontmost application, with resources refreshed every 10 seconds.
void frontmostOnly(testing::PopoverFixture& fixture) {
    QuotaSettings settings = fixture.store->settings();
    settings.runningAppsMode = RunningAppsMode::frontmostOnly;
    settings.resourceRefreshSeconds = 10;
    fixture.store->settingsStore().setSettings(settings);
}

}  // namespace
}  // namespace halvorn

int main(int argc, char** argv) {
    // The platform is set before QApplication is built, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Fusion is used on every host, so the pictures do not depend on the system's style.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The Fusion standard palette becomes the light theme's palette.
    QApplication::setPalette(QApplication::style()->standardPalette());
    // In the language the locale names, as the program would show it: LANG=en_US.UTF-8 for English.
    halvorn::installInterfaceTranslation(halvorn::processLocaleEnvironment(), {HALVORN_TRANSLATIONS_BUILD_FOLDER});
    // The first argument names the folder; without one the pictures go to "screenshots".
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    // mkpath also creates any missing parent folders; without a folder there is nothing to write,
    // so the program ends with 1.
    if (!QDir().mkpath(folder.path())) return 1;

    using namespace halvorn;
    const struct {
        const char* name;
        QPalette palette;
    } themes[] = {{"light", QApplication::palette()}, {"dark", darkPalette()}};
    // A failed write is reported and remembered, and the remaining pictures are still written.
    bool ok = true;
    for (const auto& theme : themes) {
        // Four pictures per theme at the default 760 by 520: overview and quota, each with the
        // status bar on and off.
        for (const auto& [tab, on, name] :
             {std::tuple{ManagerTab::overview, true, "overview"}, std::tuple{ManagerTab::quota, true, "quota"},
              std::tuple{ManagerTab::overview, false, "overview-off"},
              std::tuple{ManagerTab::quota, false, "quota-custom"}}) {
            // For example, "console-overview-off-dark.png".
            const QString path = folder.filePath(QStringLiteral("console-%1-%2.png").arg(name, theme.name));
            if (!console(theme.palette, tab, on).save(path)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                ok = false;
            }
        }
    }
    // These are drawn with the status bar on, each with its own setup.
    const struct {
        const char* name;
        ManagerTab tab;
        Setup setup;
    } tall[] = {{"overview-whole", ManagerTab::overview, {}},
                {"appearance", ManagerTab::appearance, {}},
                {"appearance-symbols", ManagerTab::appearance, chooseSymbol},
                {"appearance-custom", ManagerTab::appearance, importImage},
                {"appearance-custom-empty", ManagerTab::appearance, customImageWithoutFile},
                {"apps", ManagerTab::appsAndResources, {}},
                {"apps-frontmost", ManagerTab::appsAndResources, frontmostOnly}};
    for (const auto& theme : themes) {
        for (const auto& picture : tall) {
            // Tall enough for the whole tab, so nothing hides below the fold.
            const QString path = folder.filePath(QStringLiteral("console-%1-%2.png").arg(picture.name, theme.name));
            // The height of 760 with the default width of 760.
            if (!console(theme.palette, picture.tab, true, picture.setup, 760).save(path)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                ok = false;
            }
        }
    }
    // The smallest window the console allows, where long texts wrap and the page scrolls.
    for (const auto& theme : themes) {
        for (const auto& [tab, name] :
             {std::pair{ManagerTab::overview, "overview"}, std::pair{ManagerTab::quota, "quota"},
              std::pair{ManagerTab::appearance, "appearance"}, std::pair{ManagerTab::appsAndResources, "apps"}}) {
            // For example, "console-min-quota-light.png".
            const QString path = folder.filePath(QStringLiteral("console-min-%1-%2.png").arg(name, theme.name));
            // Drawn at the console's minimum width and height.
            if (!console(theme.palette, tab, true, {}, ManagerWindowView::minimumHeight,
                         ManagerWindowView::minimumWidth)
                     .save(path)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                ok = false;
            }
        }
    }
    std::printf("screenshots in %s\n", qPrintable(QDir(folder).absolutePath()));
    // Exits with 1 if any picture failed to save.
    return ok ? 0 : 1;
}
