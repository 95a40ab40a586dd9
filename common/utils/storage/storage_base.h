#pragma once

#include "common/utils/storage/storage_value.h"

#include <QString>

#include <qcoro/qcorotask.h>

// A key-value box as the rest of the application sees it.
class StorageBase {
public:
    virtual ~StorageBase() = default;

    // The value under `key` (null when none), from memory: in the run that wrote it the very object
    // written, after a restart its JSON form.
    virtual StorageValue read(const QString& key) const = 0;
    // The value read as the kind the caller expects (see StorageValue::as).
    template <typename T>
    auto read(const QString& key) const {
        return read(key).template as<T>();
    }
    // Stores `value` in memory at once and asks for the box to be written; completes without waiting
    // for the disk.
    virtual QCoro::Task<void> write(const QString& key, StorageValue value) = 0;
    // Asks for the box to be written; completes without waiting for the disk.
    virtual QCoro::Task<void> save() = 0;
};
