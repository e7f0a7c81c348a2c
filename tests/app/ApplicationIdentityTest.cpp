#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QWidget>

#include "ApplicationIdentity.h"

namespace halvorn {
namespace {

// With no icon theme holding it (as here), the icon built into the program stands in, and every
// window, popups included, takes it.
TEST(ApplicationIdentityTest, NamesTheDesktopEntryAndGivesEveryWindowTheIcon) {
    applyApplicationIdentity();
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("org.halvorn.Halvorn"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Halvorn"));
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage picture = icon.pixmap(QSize(48, 48)).toImage();
    ASSERT_FALSE(picture.isNull());
    int opaque = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) opaque += qAlpha(picture.pixel(x, y)) == 255;
    }
    EXPECT_GT(opaque, picture.width() * picture.height() / 4) << "a drawn picture, not an empty one";
    for (Qt::WindowFlags flags : {Qt::WindowFlags(Qt::Window), Qt::WindowFlags(Qt::Popup | Qt::FramelessWindowHint),
                                  Qt::WindowFlags(Qt::Tool | Qt::FramelessWindowHint)}) {
        QWidget window(nullptr, flags);
        EXPECT_EQ(window.windowIcon().cacheKey(), icon.cacheKey());
    }
}

}  // namespace
}  // namespace halvorn
