#pragma once

#include "app/core/network_api/charge/charge_overview_response_statistics.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

class ChatRoom;

// The home list's ledgers: the listed rooms themselves, in the ledger list's order. The list reads
// each room as it stands when it draws; nothing of a room is copied beside it.
using HomeLedgerList = QList<std::shared_ptr<ChatRoom>>;

// What the home list reads of a room beyond the room's own getters.
class HomeLedger {
public:
    // The active members' pictures; the default avatar for a member without one.
    static QStringList memberPictures(const ChatRoom& room);
    // The stored statistics of the range with that index; none when not stored.
    static std::optional<ChargeOverviewResponseStatistics> statisticsOfRange(const ChatRoom& room, int rangeIndex);
    // The saved input bar's text; empty for none.
    static QString draft(const ChatRoom& room);
};
