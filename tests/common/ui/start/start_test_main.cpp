// Like the shared test main, but on the host's application object.
#include "engine/guarded_application.h"
#include "tests/support/test_exit.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QStandardPaths::setTestModeEnabled(true);
    int result = 0;
    QString dataFolder;
    {
        GuardedApplication application(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("quillbook-tests"));
        // Start-up claims its data folder for the process: every run gets its own, so runs side by
        // side on one machine do not find it taken. It goes once the application object has let go.
        QCoreApplication::setApplicationName(
            QStringLiteral("quillbook-start-tests-%1").arg(QCoreApplication::applicationPid()));
        dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
        endPendingWorkAtExit();
    }
    QDir(dataFolder).removeRecursively();
    return result;
}
