#include "common/utils/storage/stored_box.h"

#include "common/utils/logger/log.h"
#include "common/utils/storage/local_database.h"

StoredBox::StoredBox(QString name, std::weak_ptr<LocalDatabase> database, QHash<QString, StorageValue> values)
    : _name(std::move(name)), _database(std::move(database)), _values(std::move(values)) {}

StorageValue StoredBox::value(const QString& key) const {
    return _values.value(key);
}

void StoredBox::put(const QString& key, StorageValue value) {
    _values.insert(key, std::move(value));
    _dirty.insert(key);
    requestFlush();
}

void StoredBox::requestFlush() {
    if (_dirty.isEmpty()) {
        return;
    }
    if (auto database = _database.lock()) {
        database->markDirty(_name);
    } else {
        Log::w(QStringLiteral("box %1 outlived its database; its changes stay in memory").arg(_name));
    }
}
