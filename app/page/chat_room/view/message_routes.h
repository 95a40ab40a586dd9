#pragma once

#include "app/core/model/chat/chat_message_item.h"
#include "common/ui/router/route_map_base.h"

#include <functional>

// Where the message actions open other screens. The route table registers the real ones in the
// ServiceRegistry; without them an action only logs.
struct MessageRoutes {
    // The charge's detail page, and the same in a bottom sheet.
    std::function<void(const ChatMessageItem& message)> chargeDetail;
    std::function<void(const ChatMessageItem& message)> chargeDetailSheet;
    // The charge's editor.
    std::function<void(const ChatMessageItem& message, bool fromChatRoom)> chargeEditor;
    // The member's page.
    std::function<void(qint64 memberId)> memberView;

    static const MessageRoutes* current();
};

// Opens a route of the table by name, not awaited (nothing without a route table).
void openRoomRoute(const QString& name, RouteParameters parameters, QVariant arguments = {});
