/*
 * Tests importCustomIcon, which reads a PNG, JPG, SVG or ICNS picture and writes it as a 64×64 PNG
 * icon at a destination, creating the destination's folder when needed. Its result converts to
 * true on success and otherwise carries a failure kind, which customIconImportFailureText turns
 * into a message. The tests check that the picture is stretched to fill the square, that SVG and
 * ICNS sources decode, and that each kind of failure is reported as expected and leaves no file
 * behind.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <QImageWriter>

#include "CustomIconImport.h"
#include "TemporaryDirectory.h"

namespace halvorn {
namespace {

// Returns a null QImage when the file is missing or cannot be decoded.
QImage load(const std::filesystem::path& path) { return QImage(QString::fromStdString(path.string())); }

TEST(CustomIconImportTest, WidePictureIsSqueezedIntoSixtyFourSquare) {
    testing::TemporaryDirectory dir;
    QImage picture(512, 256, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    // Columns 0 to 255 are red and 256 to 511 blue; scaling 512×256 to 64×64 maps icon x 8 to
    // source x 64 (red) and x 56 to source x 448 (blue), at rows near the top and bottom edges.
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
    // The source is 32×16, so reading (32,32) only works because the icon was scaled up to 64×64;
    // (32,32) is its centre.
    EXPECT_EQ(load(dir.path() / "from-svg.png").pixelColor(32, 32), QColor(0, 255, 0));

    // Only the ICNS half is skipped; the SVG checks above have already run.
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
    // Neither failed import may create the destination file.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "icon.png"));
}

TEST(CustomIconImportTest, AFailureSaysWhy) {
    testing::TemporaryDirectory dir;
    std::ofstream(dir.path() / "junk.png") << "not a picture";
    std::ofstream(dir.path() / "notes.txt") << "just some words, no picture in any format";
    std::filesystem::create_directories(dir.path() / "folder.png");
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString((dir.path() / "good.png").string())));
    // A PNG cut off after its header: the format is known, the picture is not there.
    std::filesystem::copy_file(dir.path() / "good.png", dir.path() / "cut.png");
    // Forty bytes keep the 8-byte PNG signature and the 25-byte IHDR chunk, so the format is
    // recognised but no image data follows.
    std::filesystem::resize_file(dir.path() / "cut.png", 40);
    // A folder where the icon's folder should be: nothing can be written under it.
    std::ofstream(dir.path() / "blocked") << "a file, not a folder";

    // A null text means the expected message is built from the destination's folder, as for
    // cannotSave.
    struct Case {
        const char* source;
        const char* destination;
        CustomIconImportFailure failure;
        const char* text;
    };
    const Case cases[] = {
        {"missing.png", "out/icon.png", CustomIconImportFailure::fileMissing, "导入失败：找不到所选文件"},
        {"folder.png", "out/icon.png", CustomIconImportFailure::unreadable,
         "导入失败：无法读取所选文件（没有读取权限或不是文件）"},
        {"notes.txt", "out/icon.png", CustomIconImportFailure::unsupported,
         "导入失败：不支持该图片格式，请选择 PNG、JPG、SVG 或 ICNS"},
        {"junk.png", "out/icon.png", CustomIconImportFailure::unsupported,
         "导入失败：不支持该图片格式，请选择 PNG、JPG、SVG 或 ICNS"},
        {"cut.png", "out/icon.png", CustomIconImportFailure::damaged, "导入失败：图片内容已损坏，无法解码"},
        {"good.png", "blocked/icon.png", CustomIconImportFailure::cannotSave, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const auto destination = dir.path() / c.destination;
        const CustomIconImportResult result = importCustomIcon(dir.path() / c.source, destination);
        // The failure is optional and is set only on failure.
        ASSERT_TRUE(result.failure);
        EXPECT_EQ(*result.failure, c.failure);
        const std::string expected =
            c.text ? std::string(c.text) : "导入失败：无法把图标保存到 " + (dir.path() / "blocked").string();
        EXPECT_EQ(customIconImportFailureText(*result.failure, destination), expected);
        EXPECT_FALSE(std::filesystem::exists(destination));
    }
    // With a bare file name there is no folder to name, so cannotSave gives a different message.
    EXPECT_EQ(customIconImportFailureText(CustomIconImportFailure::cannotSave, "custom-icon.png"),
              "导入失败：没有可保存图标的数据目录");
    // The same good source still imports once it has a writable destination.
    EXPECT_TRUE(importCustomIcon(dir.path() / "good.png", dir.path() / "out" / "icon.png"));
}

}  // namespace
}  // namespace halvorn
