#include "app/page/home/home_ledger.h"

#include "app/core/room/chat_room.h"

#include "common/utils/datetime/date_time_util.h"

namespace {
const QString homeLedgerDefaultAvatar = QStringLiteral("assets/images/adult_icon.png");
}

std::optional<ChargeResponseCategoryItem> HomeLedger::findCategory(const std::optional<QString>& key) const {
    return room != nullptr ? room->findCategory(key) : std::nullopt;
}

std::optional<ChargeResponseCategoryItem> HomeLedger::getCategoryParentBig(const std::optional<QString>& key) const {
    return room != nullptr ? room->getCategoryParentBig(key) : std::nullopt;
}

std::shared_ptr<const HomeLedger> HomeLedger::of(const std::shared_ptr<ChatRoom>& room) {
    auto ledger = std::make_shared<HomeLedger>();
    ledger->id = room->familyId();
    ledger->detail = room->familyDetail();
    ledger->newMsgCount = room->newMsgCount();
    ledger->lastMessage = room->lastMessage();
    ledger->draft = room->lastInputDarft().value_or(QString());
    ledger->statistics = room->statistics();
    ledger->statisticsMap = room->statisticsMap();
    ledger->hideStatisticsExpense = room->hideStatisticsExpense();
    ledger->hideStatisticsIncome = room->hideStatisticsIncome();
    ledger->room = room;
    return ledger;
}

QString HomeLedger::familyName() const {
    return detail ? detail->familyName() : QString();
}

QStringList HomeLedger::memberPictures() const {
    QStringList pictures;
    if (!detail) {
        return pictures;
    }
    for (const auto& member : FamilyResponseDetailExtenstion::activeMembers(*detail)) {
        const auto& url = member.iconUrl();
        pictures.append(url && !url->isEmpty() ? *url : homeLedgerDefaultAvatar);
    }
    return pictures;
}

QString HomeLedger::lastMessageTimeText() const {
    if (!lastMessage) {
        return {};
    }
    const auto time = ChatMessageItemExtension::localDate(*lastMessage);
    return time ? DateTimeUtil::toRelativeDesc(*time) : QString();
}

std::optional<ChargeOverviewResponseStatistics> HomeLedger::statisticsOfRange(int rangeIndex) const {
    if (!statisticsMap) {
        return std::nullopt;
    }
    const auto* entry = statisticsMap->value(QString::number(rangeIndex));
    return entry != nullptr ? *entry : std::nullopt;
}
