#include "app/page/home/home_ledger.h"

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
