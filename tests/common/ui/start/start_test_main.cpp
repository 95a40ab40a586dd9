// Like the shared test main, but on the host's application object.
#include "engine/guarded_application.h"
#include "tests/support/test_exit.h"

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
        GuardedApplication application(argc, argv);
        // Start-up claims its data folder for the process: every run has its own (the pid is in the
        // name), so runs side by side on one machine do not find it taken.
        folders = useOwnTestFolders(QStringLiteral("quillbook-start-tests"));
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
        endPendingWorkAtExit();
    }
    removeTestFolders(folders);
    return result;
}
