/*
 * Gives the fallback answers for room and icon lookups, and the static entry points that reach a
 * registered directory. The static calls look the directory up on each call and forward to its
 * virtual methods, so an override takes effect as soon as it is registered.
 */
#include "app/core/model/chat/chat_room_directory.h"

#include "common/utils/convert/value_convert.h"
#include "common/utils/runtime/service_registry.h"

const ChatRoomInfo* ChatRoomDirectory::roomInfo(std::optional<qint64>) const {
    return nullptr;
}

const ChatRoomInfo* ChatRoomDirectory::findRoom(std::optional<qint64> familyId) {
    const auto* directory = ServiceRegistry::instance().find<ChatRoomDirectory>();
    // Null has two causes here, no directory or no such room, and callers can't tell them apart.
    return directory != nullptr ? directory->roomInfo(familyId) : nullptr;
}

QString ChatRoomDirectory::getCategoryIconUrl(std::optional<qint64>, std::optional<qint64>,
                                              const std::optional<QString>&,
                                              const std::optional<QString>& iconUrl) const {
    return webAddressOrDefaultIcon(iconUrl);
}

QString ChatRoomDirectory::webAddressOrDefaultIcon(const std::optional<QString>& iconUrl) {
    // The null test must come first, since isUrl reads the dereferenced text.
    return iconUrl && isUrl(*iconUrl) ? *iconUrl : kDefaultCategoryIcon;
}

QString ChatRoomDirectory::categoryIconUrl(std::optional<qint64> familyId, std::optional<qint64> iconId,
                                           const std::optional<QString>& categoryKey,
                                           const std::optional<QString>& iconUrl) {
    const auto* directory = ServiceRegistry::instance().find<ChatRoomDirectory>();
    if (directory) {
        return directory->getCategoryIconUrl(familyId, iconId, categoryKey, iconUrl);
    }
    return webAddressOrDefaultIcon(iconUrl);
}
