#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

// Widgets need an application object; tests run on the offscreen platform, with no display, in
// the Fusion style with its default light palette so pixels do not depend on the desktop.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
