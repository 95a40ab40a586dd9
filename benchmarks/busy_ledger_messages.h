#pragma once

// The messages the chat benchmarks fill their rooms with.
#include "app/core/model/chat/chat_message_item.h"
#include "common/utils/user_profile/user_profile_base.h"

#include <QDateTime>

// A message of a busy ledger: most are texts, every third a charge. Message
// `msgId` was written a minute after message `msgId - 1`.
inline ChatMessageItem busyLedgerMessage(qint64 familyId, qint64 msgId) {
  const QDateTime base(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
  ChatMessageItemValues values{
      .clientTimezone = 480,
      .clientUTCDate = base.addSecs(msgId * 60 - 1),
      .creator = ChatMemberExtension::create(7 + msgId % 3),
      .dbId = QStringLiteral("m%1").arg(msgId),
      .msgId = msgId,
      .serverStatus = 1,
      .serverUTCDate = base.addSecs(msgId * 60),
      .text = QStringLiteral("早餐 %1").arg(msgId),
  };
  if (msgId % 3 == 0) {
    values.messageType = ChatMessageType::charge;
    values.chargeItem = ChatMessageChargeItemExtension::create({
        .categoryIconId = 31,
        .categoryKey = QStringLiteral("expense_food_breakfast"),
        .categoryName = QStringLiteral("早餐"),
        .chargeCashier = 7,
        .chargeKind = ChargeKind::expense,
        .chargeMembers = std::vector<qint64>{7, 8},
        .chargeMoney = Money::fromUnits(1500 + msgId % 1000, 2),
        .chargeUTCTime = base.addSecs(msgId * 60),
    });
  }
  return ChatMessageItemExtension::create(
      familyId,
      QStringLiteral("00000000-0000-4000-8000-%1")
          .arg(msgId, 12, 10, QLatin1Char('0')),
      values);
}

// The signed-in user of the benchmarks' busy ledger.
class BusyLedgerUser : public UserProfileBase {
public:
  static constexpr qint64 kUserId = 1001;
  qint64 getUserId() const override { return kUserId; }
  QString getToken() const override { return QStringLiteral("t"); }
  bool getIsLogined() const override { return true; }
};
