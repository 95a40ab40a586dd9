// Like the shared test main, but on the host's application object.
#include "engine/guarded_application.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

// Runs the tests on a GuardedApplication, offscreen unless a platform is already chosen. That
// variable must be set before the application is built, and test mode keeps standard paths away
// from the user's own folders.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QStandardPaths::setTestModeEnabled(true);
    GuardedApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("quillbook-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("quillbook-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
