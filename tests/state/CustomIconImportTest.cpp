#include <gtest/gtest.h>

#include <fstream>

#include <QImageWriter>

#include "CustomIconImport.h"
#include "TemporaryDirectory.h"

namespace halvorn {
namespace {

QImage load(const std::filesystem::path& path) { return QImage(QString::fromStdString(path.string())); }

TEST(CustomIconImportTest, WidePictureIsSqueezedIntoSixtyFourSquare) {
    testing::TemporaryDirectory dir;
    QImage picture(512, 256, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) picture.setPixelColor(x, y, Qt::red);
    }
    const auto source = dir.path() / "wide.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(source.string())));

    const auto icon = dir.path() / "out" / "custom-icon.png";
    ASSERT_TRUE(importCustomIcon(source, icon));
    const QImage result = load(icon);
    ASSERT_EQ(result.size(), QSize(64, 64));
    // Left half red, right half blue: the whole picture fills the square, not cropped or letterboxed.
    EXPECT_EQ(result.pixelColor(8, 60), QColor(Qt::red));
    EXPECT_EQ(result.pixelColor(56, 2), QColor(Qt::blue));
}

TEST(CustomIconImportTest, ReadsSvgAndIcns) {
    testing::TemporaryDirectory dir;
    const auto svg = dir.path() / "icon.svg";
    std::ofstream(svg) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="16">)"
                          R"(<rect width="32" height="16" fill="#00ff00"/></svg>)";
    ASSERT_TRUE(importCustomIcon(svg, dir.path() / "from-svg.png"));
    EXPECT_EQ(load(dir.path() / "from-svg.png").pixelColor(32, 32), QColor(0, 255, 0));

    if (!QImageWriter::supportedImageFormats().contains("icns")) GTEST_SKIP() << "no ICNS image plugin";
    QImage square(128, 128, QImage::Format_ARGB32);
    square.fill(QColor(255, 128, 0));
    const auto icns = dir.path() / "icon.icns";
    ASSERT_TRUE(square.save(QString::fromStdString(icns.string()), "icns"));
    ASSERT_TRUE(importCustomIcon(icns, dir.path() / "from-icns.png"));
    EXPECT_EQ(load(dir.path() / "from-icns.png").pixelColor(32, 32), QColor(255, 128, 0));
}

TEST(CustomIconImportTest, UnreadablePictureWritesNothing) {
    testing::TemporaryDirectory dir;
    std::ofstream(dir.path() / "junk.png") << "not a picture";
    EXPECT_FALSE(importCustomIcon(dir.path() / "junk.png", dir.path() / "icon.png"));
    EXPECT_FALSE(importCustomIcon(dir.path() / "missing.png", dir.path() / "icon.png"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "icon.png"));
}

}  // namespace
}  // namespace halvorn
