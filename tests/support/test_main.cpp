// The main of every test executable: a QApplication (offscreen unless a platform is chosen) so
// widget and coroutine tests run, and Qt's test mode so no test touches the user's own folders.
#include "tests/support/test_exit.h"

#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("quillbook-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("quillbook-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    endPendingWorkAtExit();
    return result;
}
