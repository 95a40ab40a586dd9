/*
 * Adapts a shared box to the coroutine storage interface: values go to the box at once, and saving
 * asks it to flush.
 */
#include "common/utils/storage/box_storage_item.h"

#include "common/utils/storage/stored_box.h"

#include <stdexcept>

BoxStorageItem::BoxStorageItem(std::shared_ptr<StoredBox> box) : _box(std::move(box)) {}

StorageValue BoxStorageItem::read(const QString& key) const {
    return _box->value(key);
}

QCoro::Task<void> BoxStorageItem::write(const QString& key, StorageValue value) {
    _box->put(key, std::move(value));
    co_return;
}

QCoro::Task<void> BoxStorageItem::save() {
    // A refused flush reaches the awaiting caller as an exception, since the task carries no
    // result.
    if (!_box->requestFlush()) {
        throw std::runtime_error("box " + _box->name().toStdString() + " has changes and no database to write them to");
    }
    co_return;
}
