#pragma once

#include "app/core/model/chat/chat_message_item.h"
#include "app/core/model/chat/chat_room_info.h"
#include "app/core/network_api/charge/charge_overview_response_statistics.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ChatRoom;

// What the home list reads of one ledger's stored state, taken afresh at every rebuild: its detail,
// unread count, last message, input draft, statistics and the two switches that hide a total.
// Category lookups go to the state's own room when there is one.
class HomeLedger : public ChatRoomInfo {
public:
    qint64 id = 0;
    std::optional<FamilyResponseDetail> detail;
    std::optional<qint64> newMsgCount;
    std::optional<ChatMessageItem> lastMessage;
    QString draft;
    // The statistics shown on the card (the ledger's last range).
    std::optional<ChargeOverviewResponseStatistics> statistics;
    // Every range's statistics, stored under "<id>_statisticsMap".
    std::optional<ChargeOverviewStatisticsMap> statisticsMap;
    bool hideStatisticsExpense = false;
    bool hideStatisticsIncome = false;
    std::shared_ptr<const ChatRoomInfo> room;

    // The ledger's room as it stands now.
    static std::shared_ptr<const HomeLedger> of(const std::shared_ptr<ChatRoom>& room);

    qint64 familyId() const override { return id; }
    std::optional<FamilyResponseDetail> familyDetail() const override { return detail; }
    std::optional<ChargeResponseCategoryItem> findCategory(const std::optional<QString>& key) const override;
    std::optional<ChargeResponseCategoryItem> getCategoryParentBig(const std::optional<QString>& key) const override;

    // Empty without a detail.
    QString familyName() const;
    bool hasNewMessage() const { return newMsgCount.value_or(0) > 0; }
    // The active members' pictures; the default avatar for a member without one.
    QStringList memberPictures() const;
    // The relative time of the last message; empty without one.
    QString lastMessageTimeText() const;
    // The statistics of the range with that index; none when not stored.
    std::optional<ChargeOverviewResponseStatistics> statisticsOfRange(int rangeIndex) const;
};

using HomeLedgerList = QList<std::shared_ptr<const HomeLedger>>;
