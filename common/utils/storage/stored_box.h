#pragma once

#include "common/utils/storage/storage_value.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class LocalDatabase;

// One box of the local database, held whole in memory. A write changes the memory at once and marks
// the key for the database's next commit; the box stays loaded for the whole run, even after the
// registry of open boxes forgets it.
class StoredBox {
public:
    StoredBox(QString name, std::weak_ptr<LocalDatabase> database, QHash<QString, StorageValue> values);

    const QString& name() const { return _name; }
    // The value under `key`; null when none was written.
    StorageValue value(const QString& key) const;
    bool contains(const QString& key) const { return _values.contains(key); }
    QStringList keys() const { return _values.keys(); }
    qsizetype size() const { return _values.size(); }

    // Stores `value` in memory and asks for a commit.
    void put(const QString& key, StorageValue value);
    // Asks for a commit of whatever is pending.
    void requestFlush();

private:
    friend class LocalDatabase;

    QString _name;
    std::weak_ptr<LocalDatabase> _database;
    QHash<QString, StorageValue> _values;
    QSet<QString> _dirty;
};
