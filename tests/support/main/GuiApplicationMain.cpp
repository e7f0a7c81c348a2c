#include <gtest/gtest.h>

#include <QGuiApplication>

// Qt objects need an application object; tests run on the offscreen platform, with no display.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
