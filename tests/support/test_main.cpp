// The main of every test executable: a QApplication (offscreen unless a platform is chosen) so
// widget and coroutine tests run, and Qt's test mode with folders of the program's own so no test
// touches the user's folders or another test program's.
#include "tests/support/test_exit.h"

#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QStandardPaths::setTestModeEnabled(true);
    int result = 0;
    QStringList folders;
    {
        QApplication application(argc, argv);
        folders = useOwnTestFolders(QStringLiteral("quillbook-tests"));
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
        endPendingWorkAtExit();
    }
    removeTestFolders(folders);
    return result;
}
