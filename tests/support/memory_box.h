#pragma once

#include "common/utils/storage/storage_base.h"

#include <QHash>
#include <QString>

// A key-value box kept in memory only: the values of a room made without a storage folder.
class MemoryBox : public StorageBase {
public:
    StorageValue read(const QString& key) const override { return _values.value(key); }
    QCoro::Task<void> write(const QString& key, StorageValue value) override {
        _values.insert(key, std::move(value));
        co_return;
    }
    QCoro::Task<void> save() override { co_return; }

private:
    QHash<QString, StorageValue> _values;
};
