#pragma once

#include "common/utils/storage/storage_base.h"

#include <QString>

#include <memory>

// How the room reads and writes its values in the user's boxes; shared by the room's source files.
namespace chat_room_box {

// The stored value, none without a box.
StorageValue read(const std::shared_ptr<StorageBase>& box, const QString& key);
// Writes go to the box's memory at once; nobody waits for the disk. Without a box it is logged.
void write(const std::shared_ptr<StorageBase>& box, const QString& key, StorageValue value);

}  // namespace chat_room_box
