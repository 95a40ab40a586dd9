#pragma once

#include "common/utils/runtime/expected.h"
#include "common/utils/storage/storage_base.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>

class LocalDatabase;

// The registry of open key-value boxes, by name, in the order they were opened.
class StorageUtil {
public:
    static inline const QString kCommonBoxName = QStringLiteral("_common_");

    // Prepares the storage layer on the database of `folder` (the application's data folder when
    // empty). Start-up does it once, before any box is opened.
    static QCoro::Task<void> initAsync(QString folder = {});
    static bool isInitialized();

    // The box `name`: the registered one, else loaded, wrapped and registered.
    static QCoro::Task<std::shared_ptr<StorageBase>> openAsync(QString name);
    // Opens every distinct name of `names` and then "_common_", one after another.
    static QCoro::Task<void> openListAsync(QStringList names);
    // The box "_common_"; opening it first is the caller's duty (a std::logic_error otherwise).
    static std::shared_ptr<StorageBase> commonBox();
    // Asks the registered box `name` to be written; nothing when the name is not registered.
    static QCoro::Task<void> flushDb(QString name);
    // Asks every registered box to be written and commits everything pending at once. A failure when
    // anything pending did not reach the file (it stays in memory), with the reason.
    static QCoro::Task<Expected<Done, QString>> flushAll();
    // Saves the registered box `name` and forgets it; its content stays loaded for a later open.
    static QCoro::Task<void> closeDb(QString name);

    // The registered names, in the order they were opened.
    static QStringList openNames();
    static std::shared_ptr<LocalDatabase> database();
    // Commits everything, forgets every box and lets go of the storage layer (application exit).
    static void shutdown();
};
