// Renders the console on its two built tabs, light and dark, for a fixture store into PNG files,
// so that anyone can look at what it draws: halvorn_console_screenshots <folder>.
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QStyle>
#include <QStyleFactory>

#include "console/ManagerWindowView.h"
#include "views/PopoverFixture.h"

namespace halvorn {
namespace {

// Fixed dark colours over the style's standard palette; roles not set here keep the standard
// values.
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

// A fresh fixture per image keeps settings from one shot out of the next. The three conversations
// are 70, 2400 and 9000 seconds old. With the status bar on the preset is pro and the floating HUD
// hidden; with it off the preset is custom and the HUD shown.
QImage console(const QPalette& palette, ManagerTab tab, bool statusBarOn) {
    testing::PopoverFixture fixture;
    fixture.addConversation({120000, 340000, 80000, 260000}, 70);
    fixture.addConversation({900000, 150000}, 2400);
    fixture.addConversation({400000}, 9000);
    fixture.build();
    fixture.refresh();
    QuotaSettings settings = fixture.store->settings();
    settings.isStatusBarEnabled = statusBarOn;
    settings.preset = statusBarOn ? QuotaPreset::pro : QuotaPreset::custom;
    settings.showFloatingHUD = !statusBarOn;
    fixture.store->setSettings(settings);
    // Only the custom case gets a synced remaining percentage, 64.
    if (!statusBarOn) fixture.store->syncRemainingPercentage(64);
    fixture.store->setSelectedManagerTab(tab);
    ManagerWindowView view(*fixture.store, [] {});
    view.setPalette(palette);
    view.resize(760, 520);
    view.show();
    QApplication::processEvents();
    // Twice the widget size at device pixel ratio 2, so the 760x520 view lays out at its logical
    // size and the PNG is 1520x1040.
    QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    view.render(&image);
    return image;
}

}  // namespace
}  // namespace halvorn

int main(int argc, char** argv) {
    // Set before QApplication is constructed, since the platform plugin is chosen then; lets the
    // program run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Fusion and its standard palette make the light shots independent of the desktop theme.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
    // The first argument names the output folder, else "screenshots" under the working directory.
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    // The exit code is 1 when the folder cannot be created.
    if (!QDir().mkpath(folder.path())) return 1;

    using namespace halvorn;
    const struct {
        const char* name;
        QPalette palette;
    } themes[] = {{"light", QApplication::palette()}, {"dark", darkPalette()}};
    bool ok = true;
    for (const auto& theme : themes) {
        // Four shots per theme; `%1` is the shot name and `%2` the theme, e.g.
        // console-quota-custom-dark.png.
        for (const auto& [tab, on, name] :
             {std::tuple{ManagerTab::overview, true, "overview"}, std::tuple{ManagerTab::quota, true, "quota"},
              std::tuple{ManagerTab::overview, false, "overview-off"},
              std::tuple{ManagerTab::quota, false, "quota-custom"}}) {
            const QString path = folder.filePath(QStringLiteral("console-%1-%2.png").arg(name, theme.name));
            // A failed write is reported and the loop goes on; the exit code turns to 1 at the
            // end.
            if (!console(theme.palette, tab, on).save(path)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                ok = false;
            }
        }
    }
    std::printf("screenshots in %s\n", qPrintable(QDir(folder).absolutePath()));
    return ok ? 0 : 1;
}
