#include "common/utils/storage/box_storage_item.h"

#include "common/utils/storage/stored_box.h"

BoxStorageItem::BoxStorageItem(std::shared_ptr<StoredBox> box) : _box(std::move(box)) {}

StorageValue BoxStorageItem::read(const QString& key) const {
    return _box->value(key);
}

QCoro::Task<void> BoxStorageItem::write(const QString& key, StorageValue value) {
    _box->put(key, std::move(value));
    co_return;
}

QCoro::Task<void> BoxStorageItem::save() {
    _box->requestFlush();
    co_return;
}
