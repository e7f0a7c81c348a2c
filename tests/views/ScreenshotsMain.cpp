// Renders the status image for a few settings, the popover and the capsule for a fixture store into PNG
// files, so that anyone can look at what the views draw: halvorn_screenshots <folder>.
#include <cstdio>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>

#include "InterfaceTranslation.h"
#include "ViewColors.h"
#include "capsule/CapsuleView.h"
#include "components/GlidingSegmentedControl.h"
#include "components/MainIconPreviewBadge.h"
#include "popover/StatusPopoverView.h"
#include "statusimage/CompositeStatusImage.h"
#include "symbols/SymbolImages.h"
#include "views/popover/PopoverFixture.h"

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

// Reports a failed write on stderr and returns the result, so main can combine them.
bool save(const QImage& image, const QDir& folder, const QString& name) {
    const QString path = folder.filePath(name);
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The status images one under another on a panel-coloured strip, drawn at 4x so that a person
// can check every pixel.
QImage statusImageSheet(const std::vector<QImage>& images, const QColor& panel) {
    // Each row takes 22 px plus a 6 px gap whatever the image's height, and the width is the
    // widest image plus 12 px of margin, all times 4. Example: two images 100 px wide give
    // (100+12)*4 = 448 by (56+6)*4 = 248 pixels.
    constexpr int scale = 4;
    int width = 0;
    int height = 0;
    for (const QImage& image : images) {
        // deviceIndependentSize divides the pixel size by the device pixel ratio, so high-density
        // images are measured at logical size.
        width = std::max(width, static_cast<int>(image.deviceIndependentSize().width()));
        height += 22 + 6;
    }
    QImage sheet((width + 12) * scale, (height + 6) * scale, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(panel);
    QPainter painter(&sheet);
    int y = 6;
    for (const QImage& image : images) {
        const QSizeF size = image.deviceIndependentSize();
        // Each image is stretched into a rect 4 times its logical size, 6 px from the left.
        painter.drawImage(QRectF(6 * scale, y * scale, size.width() * scale, size.height() * scale), image);
        y += 22 + 6;
    }
    return sheet;
}

// One snapshot (73% left, running, 1.18M input and 240k output tokens in five hours) and one
// sample (0.37 CPU, 11 of 16 GiB) for every image, plus three coloured rounded-square icons.
std::vector<QImage> statusImages(const QPalette& palette) {
    QuotaSnapshot snapshot = QuotaSnapshot::empty();
    snapshot.remainingRatio = 0.73;
    snapshot.isActivelyRunning = true;
    snapshot.totals5h.inputTokens = 1180000;
    snapshot.totals5h.outputTokens = 240000;
    const SystemMetrics metrics = SystemMetrics::make(Instant{}, 0.37, 11ull << 30, 16ull << 30);
    std::vector<RunningAppItem> apps;
    const QColor colors[] = {QColor(0x3d, 0x8b, 0xfd), QColor(0xf2, 0x6b, 0x3a), QColor(0x34, 0xc7, 0x59)};
    for (int i = 0; i < 3; ++i) {
        RunningAppItem item;
        item.id = i + 1;
        item.icon = QImage(64, 64, QImage::Format_ARGB32_Premultiplied);
        item.icon.fill(Qt::transparent);
        QPainter p(&item.icon);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(colors[i]);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(4, 4, 56, 56), 14, 14);
        // Only the second icon is marked active.
        item.isActive = i == 1;
        apps.push_back(item);
    }

    std::vector<QImage> images;
    QuotaSettings settings;  // the defaults: ring, percent, stacked resources
    images.push_back(renderCompositeStatusImage(settings, snapshot, metrics, apps, palette));
    // Settings carry over between images: the third keeps the both-format quota set here.
    settings.quotaBarFormat = QuotaBarFormat::both;
    settings.resourceBarStyle = ResourceBarStyle::inlineText;
    images.push_back(renderCompositeStatusImage(settings, snapshot, metrics, apps, palette));
    settings.resourceBarStyle = ResourceBarStyle::miniBars;
    settings.mainIconStyle = MainIconStyle::sfSymbol;
    settings.barDensity = BarDensity::relaxed;
    images.push_back(renderCompositeStatusImage(settings, snapshot, metrics, apps, palette));
    QuotaSnapshot low = snapshot;
    low.remainingRatio = 0.12;
    // Back to defaults with the low snapshot at 12% and no apps, at icon size 22 and compact
    // density.
    settings = QuotaSettings{};
    settings.iconSize = 22;
    settings.barDensity = BarDensity::compact;
    images.push_back(renderCompositeStatusImage(settings, low, metrics, {}, palette));
    settings = QuotaSettings{};
    // Quota, resources and main icon all hidden, to show what an empty bar draws.
    settings.showQuotaInBar = settings.showResourcesInBar = settings.showMainIcon = false;
    images.push_back(renderCompositeStatusImage(settings, snapshot, metrics, {}, palette));
    // One image per available symbol, with resources hidden.
    for (std::string_view name : QuotaSettings::availableSFSymbols) {
        QuotaSettings symbol;
        symbol.mainIconStyle = MainIconStyle::sfSymbol;
        symbol.selectedSFSymbol = std::string(name);
        symbol.showResourcesInBar = false;
        images.push_back(renderCompositeStatusImage(symbol, snapshot, metrics, {}, palette));
    }
    return images;
}

// Renders at twice the widget's size with device pixel ratio 2, so the widget paints at its
// logical size into a high-density image.
QImage grabAt2x(QWidget& widget) {
    QImage image(widget.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

// Three conversations, 70, 2400 and 9000 seconds old, and six apps with pids 100 to 105, the third
// (102) frontmost. The apps, frontmost pid and metrics are set before build(), which copies them
// into the fake workspace.
QImage popover(const QPalette& palette, bool openEditor) {
    testing::PopoverFixture fixture;
    fixture.addConversation({120000, 340000, 80000, 260000}, 70);
    fixture.addConversation({900000, 150000}, 2400);
    fixture.addConversation({400000}, 9000);
    fixture.metrics = SystemMetrics::make(fixture.now, 0.71, 12ull << 30, 16ull << 30);
    const char* names[] = {"Firefox", "终端", "Visual Studio Code", "文件", "Thunderbird", "GIMP"};
    const QColor colors[] = {QColor(0xff, 0x95, 0x00), QColor(0x30, 0x30, 0x30), QColor(0x00, 0x7a, 0xcc),
                             QColor(0x5a, 0xc8, 0xfa), QColor(0x0a, 0x84, 0xff), QColor(0x8e, 0x8e, 0x93)};
    for (int i = 0; i < 6; ++i) {
        fixture.applications.push_back(testing::PopoverFixture::application(100 + i, names[i], colors[i]));
    }
    fixture.frontmost = 102;
    fixture.build();
    fixture.refresh();
    StatusPopoverView view(*fixture.store, [] {});
    view.setPalette(palette);
    view.show();
    // Clicks every button named calibrateButton, before events are processed, so the open editor
    // is laid out when grabbed.
    if (openEditor) {
        for (QAbstractButton* button : view.findChildren<QAbstractButton*>()) {
            if (button->objectName() == QStringLiteral("calibrateButton")) button->click();
        }
    }
    QApplication::processEvents();
    return grabAt2x(view);
}

// Capsules over a white window whose figures differ only in their digits: they are as wide as
// each other.
QImage capsules(const QPalette& palette) {
    // The sheet's window role is replaced by white, while each capsule below gets the given
    // palette.
    QWidget sheet;
    sheet.setPalette(palette);
    sheet.setAutoFillBackground(true);
    QPalette white = palette;
    white.setColor(QPalette::Window, Qt::white);
    sheet.setPalette(white);
    // Each pair is a CPU ratio and memory used out of a total of 100: 11, 88 and 41 CPU with 11,
    // 88 and 70 memory, each with two digits.
    const std::pair<double, uint64_t> figures[] = {{0.11, 11}, {0.88, 88}, {0.41, 70}};
    // Each fixture stays alive until the sheet is grabbed, as its capsule reads its store; holding
    // them through unique_ptr keeps their addresses fixed when the vector grows, which the `this`
    // captures in their callbacks need.
    std::vector<std::unique_ptr<testing::PopoverFixture>> fixtures;
    int y = 0;
    for (const auto& [cpu, memory] : figures) {
        auto& fixture = *fixtures.emplace_back(std::make_unique<testing::PopoverFixture>());
        fixture.addConversation({120000, 340000}, 70);
        fixture.metrics = SystemMetrics::make(fixture.now, cpu, memory, 100);
        fixture.applications.push_back(testing::PopoverFixture::application(100, "Firefox", QColor(0xff, 0x95, 0x00)));
        fixture.build();
        fixture.refresh();
        // The capsule is a Qt child of the sheet and is deleted with it.
        auto* capsule = new CapsuleView(*fixture.store, &sheet);
        capsule->setPalette(palette);
        // Capsules stack in 54 px rows, and the sheet is sized to their total height.
        capsule->setGeometry(0, y, 360, 54);
        y += 54;
    }
    sheet.resize(360, y);
    sheet.show();
    QApplication::processEvents();
    return grabAt2x(sheet);
}

// A row of 20 px symbol badges 24 px apart from x = 8, the available symbols followed by six more
// names; below them badges at three remaining ratios, and two segmented controls.
QImage components(const QPalette& palette) {
    QWidget sheet;
    sheet.setPalette(palette);
    sheet.setAutoFillBackground(true);
    sheet.resize(360, 120);
    int x = 8;
    const char* extra[] = {"slider.horizontal.3",      "power", "wifi", "paintbrush", "macwindow.on.rectangle",
                           "chart.line.uptrend.xyaxis"};
    std::vector<std::string> names(QuotaSettings::availableSFSymbols.begin(), QuotaSettings::availableSFSymbols.end());
    for (const char* name : extra) names.emplace_back(name);
    for (const std::string& name : names) {
        auto* badge = new MainIconPreviewBadge(20, &sheet);
        QuotaSettings settings;
        settings.mainIconStyle = MainIconStyle::sfSymbol;
        settings.selectedSFSymbol = name;
        badge->setState(settings, QuotaSnapshot::empty(), StatusTheme::forRemainingRatio(1, false));
        badge->move(x, 8);
        x += 24;
    }
    int y = 40;
    for (double ratio : {0.0, 0.35, 0.8}) {
        auto* badge = new MainIconPreviewBadge(28, &sheet);
        QuotaSnapshot snapshot = QuotaSnapshot::empty();
        snapshot.remainingRatio = ratio;
        snapshot.isActivelyRunning = ratio > 0.5;
        badge->setState(QuotaSettings{}, snapshot, StatusTheme::forRemainingRatio(ratio, false));
        // Badges are offset by ratio: x = 8, 43 and 88 for 0, 0.35 and 0.8.
        badge->move(8 + static_cast<int>(ratio * 100), y);
    }
    auto* control = new GlidingSegmentedControl(&sheet);
    control->setItems({QStringLiteral("紧凑"), QStringLiteral("标准"), QStringLiteral("宽松")});
    control->setCurrentIndex(1);
    // Height comes from the control's size hint; only the width is fixed.
    control->setGeometry(150, 40, 200, control->sizeHint().height());
    auto* longLabels = new GlidingSegmentedControl(&sheet);
    longLabels->setItems({QStringLiteral("剩余%"), QStringLiteral("5h Token"), QStringLiteral("百分比+Token")});
    longLabels->setCurrentIndex(2);
    // Longer labels in a narrower 170 px control, with the last item selected.
    longLabels->setGeometry(150, 76, 170, longLabels->sizeHint().height());
    sheet.show();
    QApplication::processEvents();
    return grabAt2x(sheet);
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
    // In the language the locale names, as the program would show it: LANG=en_US.UTF-8 for English.
    halvorn::installInterfaceTranslation(halvorn::processLocaleEnvironment(), {HALVORN_TRANSLATIONS_BUILD_FOLDER});
    // The first argument names the output folder, else "screenshots" under the working directory.
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    if (!QDir().mkpath(folder.path())) return 1;

    using namespace halvorn;
    const QPalette light = QApplication::palette();
    const QPalette dark = darkPalette();
    bool ok = true;
    // `&=` keeps going after a failed write, so every file is attempted and the exit code is 1 if
    // any failed.
    ok &= save(statusImageSheet(statusImages(light), QColor(236, 236, 236)), folder, "status-image-light.png");
    ok &= save(statusImageSheet(statusImages(dark), QColor(30, 30, 32)), folder, "status-image-dark.png");
    // The first image, default settings, saved unscaled at its own density.
    ok &= save(statusImages(light).front(), folder, "status-image-default@2x.png");
    ok &= save(popover(light, false), folder, "popover-light.png");
    ok &= save(popover(light, true), folder, "popover-editor-light.png");
    ok &= save(popover(dark, false), folder, "popover-dark.png");
    ok &= save(components(light), folder, "components-light.png");
    ok &= save(capsules(light), folder, "capsules-light.png");
    ok &= save(capsules(dark), folder, "capsules-dark.png");
    std::printf("screenshots in %s\n", qPrintable(QDir(folder).absolutePath()));
    return ok ? 0 : 1;
}
