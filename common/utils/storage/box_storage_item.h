/*
 * Declares a storage item that shares ownership of one box and forwards reads, writes and saves to
 * it.
 */
#pragma once

#include "common/utils/storage/storage_base.h"

#include <memory>

// The box is held only through a shared pointer, so its name is enough here.
class StoredBox;

// `StorageBase` over one box of the local database.
class BoxStorageItem : public StorageBase {
public:
    explicit BoxStorageItem(std::shared_ptr<StoredBox> box);

    using StorageBase::read;
    StorageValue read(const QString& key) const override;
    QCoro::Task<void> write(const QString& key, StorageValue value) override;
    QCoro::Task<void> save() override;

    const std::shared_ptr<StoredBox>& box() const { return _box; }

private:
    std::shared_ptr<StoredBox> _box;
};
