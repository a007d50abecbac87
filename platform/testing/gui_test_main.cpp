// main() for GUI tests: one QApplication for the whole run (offscreen under CTest).
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A dialog that no test scripted fails at once instead of waiting for a click until the timeout.
    if (!std::getenv("SUITE_NO_REAL_DIALOGS")) ::setenv("SUITE_NO_REAL_DIALOGS", "1", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
