#pragma once

#include "app/core/model/chat/chat_message_item.h"
#include "app/core/network_api/charge/chat_enums.h"
#include "app/utils/location/result/location_result.h"

#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

class ChatRoomInfo;

// The rules of a charge's detail page that do not draw: where its inputs come from, its time lines
// and the address of its map picture.
class ChargeDetailRules {
public:
    // The message a route or a sheet carries: the message itself, a map of its fields or its JSON
    // text; none when it does not read as a message.
    static std::optional<ChatMessageItem> messageFromArgument(const QVariant& value);
    // The message as such an argument.
    static QVariant messageArgument(const ChatMessageItem& message);

    // The creator's zone is shown beside the device's time when the message has a zone that is
    // not the device's offset now.
    static bool showLocalTime(const ChatMessageItem& message, int deviceOffsetMinutes);
    // The zone row shows when the creator's zone differs from the ledger's zone or the device's.
    static bool showTimezone(const ChatMessageItem& message, const ChatRoomInfo* room, int deviceOffsetMinutes);
    // The charge time in device time and, when showLocalTime, on a second line in the creator's
    // zone at that instant with the "local time" mark. "-" without a charge.
    static QString chargeTimeText(const ChatMessageItem& message, int deviceOffsetMinutes);
    // The record time likewise; its second line holds the mark alone without a server time.
    static QString recordTimeText(const ChatMessageItem& message, int deviceOffsetMinutes);

    // The static map picture of the place on the map service at `root`: https, or plain http to a
    // loopback host; a root with a path, a query or user information is refused. None without a
    // root (nothing is requested then), for a refused one, or without coordinates. The marker takes
    // the charge kind's colour in the given brightness.
    static std::optional<QUrl> staticMapUrl(const QString& root, bool dark, ChargeKind kind,
                                            const LocationResult& location);
    // The configured root (the build setting). A loopback root takes the port of the environment's
    // own loopback server, as the server roots do, so a run against a test server on another port
    // finds its pictures there.
    static QString staticMapRoot();
};
