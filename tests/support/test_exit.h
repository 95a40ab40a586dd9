#pragma once

#include "common/utils/runtime/pending_wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QStandardPaths>
#include <QStringList>

// The end of a test program, as the application's own quit: tasks still waiting end (and their
// frames go), and what was let go with deleteLater goes, before the application object does.
inline void endPendingWorkAtExit() {
    PendingWait::endAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Qt's test mode keeps every program's folders under ~/.qttest, shared by all test programs of
// every build and run on the machine: the picture cache there only grew (35,000 files), and the disk
// cache reads all of it on the UI thread at its first store, which held up the tests that show
// pictures for seconds. So each test program names its folders after its process (application
// name `prefix-<pid>`); what it gets back are the folders to remove once the application object
// has let go of them.
inline QStringList useOwnTestFolders(const QString& prefix) {
    QCoreApplication::setOrganizationName(QStringLiteral("quillbook-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("%1-%2").arg(prefix).arg(QCoreApplication::applicationPid()));
    return {QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
            QStandardPaths::writableLocation(QStandardPaths::CacheLocation),
            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)};
}

inline void removeTestFolders(const QStringList& folders) {
    for (const QString& folder : folders) {
        QDir(folder).removeRecursively();
    }
}
