// The main of GoogleTest programs that need a QApplication (widgets, dialogs,
// printing). Tests run headless: wexo_add_gtest sets the offscreen platform
// for the tests, and the listing of the tests at discovery gets it here.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
