/*
 * Keeps one process-wide registry that ties named boxes to the database they are loaded from. The
 * database is set first, boxes are then opened through it and shared by name, and shutdown empties
 * both. Saving has two stages: a box is asked to be written, and the database later commits what
 * is pending, which flushAll and shutdown force at once. The registry has no lock, so calls belong
 * on one thread.
 */
#include "common/utils/storage/storage_util.h"

#include "common/utils/logger/log.h"
#include "common/utils/storage/box_storage_item.h"
#include "common/utils/storage/local_database.h"

#include <stdexcept>

namespace {

// `order` and `boxes` hold the same names and must change together; a name is appended only when
// it is not yet registered, so it occurs once.
struct Registry {
    std::shared_ptr<LocalDatabase> database;
    QStringList order;
    QHash<QString, std::shared_ptr<StorageBase>> boxes;

    void forget(const QString& name) {
        order.removeAll(name);
        boxes.remove(name);
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

LocalDatabase& requireDatabase() {
    if (!registry().database) {
        throw std::logic_error("key-value storage used before StorageUtil::initAsync");
    }
    return *registry().database;
}

// Asks `box` to be written; false, logged, when even asking failed.
QCoro::Task<bool> askToSave(std::shared_ptr<StorageBase> box, QString where) {
    // `box` is held by value, so it outlives a suspension even if the registry forgets it
    // meanwhile.
    try {
        co_await box->save();
        co_return true;
    } catch (const std::exception& e) {
        Log::e(where + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
    co_return false;
}

}  // namespace

QCoro::Task<void> StorageUtil::initAsync(QString folder) {
    if (folder.isEmpty()) {
        folder = LocalDatabase::defaultFolder();
    }
    auto database = LocalDatabase::forFolder(folder);
    auto& r = registry();
    // Registered boxes belong to the old database, so moving to another one commits it and forgets
    // them first. Repeating the call for the same database keeps the open boxes.
    if (r.database && r.database != database) {
        shutdown();
    }
    r.database = std::move(database);
    co_return;
}

bool StorageUtil::isInitialized() {
    return registry().database != nullptr;
}

QCoro::Task<std::shared_ptr<StorageBase>> StorageUtil::openAsync(QString name) {
    auto& r = registry();
    if (auto existing = r.boxes.value(name)) {
        co_return existing;
    }
    // Loading and registering happen without a pause in between, so opens of one name that overlap
    // share one load and one box.
    auto item = std::make_shared<BoxStorageItem>(requireDatabase().box(name));
    r.order.append(name);
    r.boxes.insert(name, item);
    co_return item;
}

QCoro::Task<void> StorageUtil::openListAsync(QStringList names) {
    names.removeDuplicates();
    // The names "a", "b", "a" open a, b and then _common_; a list that already names _common_
    // keeps it at its own place.
    if (!names.contains(kCommonBoxName)) {
        names.append(kCommonBoxName);
    }
    for (const QString& name : std::as_const(names)) {
        co_await openAsync(name);
    }
}

std::shared_ptr<StorageBase> StorageUtil::commonBox() {
    // The lookup also fails once the common box was closed or after shutdown.
    auto box = registry().boxes.value(kCommonBoxName);
    if (!box) {
        throw std::logic_error("the common box is used before StorageUtil::openListAsync");
    }
    return box;
}

QCoro::Task<void> StorageUtil::flushDb(QString name) {
    if (auto box = registry().boxes.value(name)) {
        const QString where = QStringLiteral("flushDb(%1)").arg(name);
        co_await askToSave(box, where);
    }
}

QCoro::Task<Expected<Done, QString>> StorageUtil::flushAll() {
    // A copy is walked because boxes may be opened or closed while a save is awaited; names gone
    // by then are skipped below.
    const QStringList names = registry().order;
    QStringList problems;
    for (const QString& name : names) {
        if (auto box = registry().boxes.value(name)) {
            if (!co_await askToSave(box, QStringLiteral("flushDb(%1)").arg(name))) {
                problems << QStringLiteral("box %1 cannot be written").arg(name);
            }
        }
    }
    // The commit comes after the loop so that it includes what the boxes have just handed over.
    // One failing box does not stop the others, as problems are collected and joined into one
    // reason.
    if (auto database = registry().database; database && !database->flushNow()) {
        const QString file = database->filePath();
        const QString error = database->lastError();
        if (database->isPersistent()) {
            problems << QStringLiteral("the commit to %1 failed: %2").arg(file, error);
        } else if (database->isReadOnly()) {
            problems << QStringLiteral("%1 can only be read in this run: %2").arg(file, error);
        } else {
            problems << QStringLiteral("%1 is not in use in this run: %2").arg(file, error);
        }
    }
    if (!problems.isEmpty()) {
        const QString reason = problems.join(QStringLiteral("; "));
        Log::e(QStringLiteral("flushAll: changes stay in memory only: ") + reason);
        co_return Expected<Done, QString>::failure(reason);
    }
    co_return Done{};
}

QCoro::Task<void> StorageUtil::closeDb(QString name) {
    auto box = registry().boxes.value(name);
    const QString where = QStringLiteral("closeDb(%1)").arg(name);
    // A box that could not be saved stays registered, so a later flushAll asks it again.
    if (box && co_await askToSave(box, where)) {
        registry().forget(name);
    }
}

QStringList StorageUtil::openNames() {
    return registry().order;
}

std::shared_ptr<LocalDatabase> StorageUtil::database() {
    return registry().database;
}

void StorageUtil::shutdown() {
    auto& r = registry();
    if (r.database) {
        // The commit needs the database, so it precedes the reset. Its result is not passed on;
        // flushAll is the call that reports a failure.
        r.database->flushNow();
    }
    r.order.clear();
    r.boxes.clear();
    r.database.reset();
}
