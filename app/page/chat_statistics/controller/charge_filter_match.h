#pragma once

#include "app/core/model/chat/chat_message_item.h"
#include "app/core/model/statistics_filter_data.h"

#include <QDate>
#include <QDateTime>

#include <optional>

class ChatRoomInfo;

// Which charges a statistics request covers, read as the server reads it: the message's status, the
// days of the range (counted in the ledger's time zone, as the server counts them) and every
// condition of the filter. A charge changed in place stays listed, joins or leaves by it, so the rows
// of a screen count what its totals count.
class ChargeFilterMatch {
public:
    struct Range {
        // Inclusive local dates; none: no bound (the range "all").
        std::optional<QDate> first;
        std::optional<QDate> last;
    };

    // `status`: the list's status (99 deleted charges), none for the charges in force.
    ChargeFilterMatch(const ChatRoomInfo* room, std::optional<qint64> status, Range range,
                      std::optional<StatisticsFilterData> filter);

    // Whether the request covers a message: a charge the server holds, in the range and filter; or
    // that this client cannot tell (a category condition on a ledger whose tree it does not hold).
    enum class Covered { yes, no, unknown };
    Covered covers(const ChatMessageItem& message) const;
    // The filter's conditions alone.
    Covered filterCovers(const ChatMessageItem& message) const;
    // The day a charge belongs to: in the ledger's time zone when it is known, else the device's.
    QDate dayOf(const QDateTime& utc) const;

private:
    const ChatRoomInfo* _room;
    std::optional<qint64> _status;
    Range _range;
    std::optional<StatisticsFilterData> _filter;
};
