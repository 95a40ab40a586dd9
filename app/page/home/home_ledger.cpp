/*
 * Reads display values out of a chat room without changing it, each with an empty result when the
 * room holds no such data.
 */
#include "app/page/home/home_ledger.h"

#include "app/core/room/chat_room.h"

namespace {
const QString homeLedgerDefaultAvatar = QStringLiteral("assets/images/adult_icon.png");
}

QStringList HomeLedger::memberPictures(const ChatRoom& room) {
    QStringList pictures;
    const auto& detail = room.familyDetail();
    if (!detail) {
        return pictures;
    }
    pictures.reserve(detail->members().size());
    for (const auto& member : detail->members()) {
        if (member.delete_().value_or(false)) {
            continue;  // a removed member shows no face
        }
        const auto& url = member.iconUrl();
        // Three members, one removed and one without a picture, give two entries, the latter the
        // default.
        pictures.append(url && !url->isEmpty() ? *url : homeLedgerDefaultAvatar);
    }
    return pictures;
}

std::optional<ChargeOverviewResponseStatistics> HomeLedger::statisticsOfRange(const ChatRoom& room, int rangeIndex) {
    const auto& statisticsMap = room.statisticsMap();
    if (!statisticsMap) {
        return std::nullopt;
    }
    // The map is keyed by the index as text, 2 as "2". A missing key and an entry without a value
    // both end as nullopt.
    const auto* entry = statisticsMap->value(QString::number(rangeIndex));
    return entry != nullptr ? *entry : std::nullopt;
}

QString HomeLedger::draft(const ChatRoom& room) {
    return room.lastInputDarft().value_or(QString());
}
