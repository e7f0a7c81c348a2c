#include <gtest/gtest.h>

#include <QApplication>

// Theme and file icons need a GUI application. Qt draws offscreen here: the workspace under test
// opens its own X connection to the tests' private server.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
