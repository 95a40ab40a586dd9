#include "app/core/model/chat/chat_room_directory.h"

#include "common/utils/runtime/service_registry.h"

std::shared_ptr<const ChatRoomInfo> ChatRoomDirectory::find(std::optional<qint64> familyId) {
    if (!familyId) {
        return nullptr;
    }
    const auto* directory = ServiceRegistry::instance().find<ChatRoomDirectory>();
    return directory ? directory->findRoom(*familyId) : nullptr;
}
