/*
 * Supplies fixed data for chat room tests that need no server: a language switch, a room held in
 * memory, and builders for text and charge messages. The room and both builders use ledger 12, and
 * the builders' default member 7 exists in the room's detail, so a message can be paired with the
 * room without further setup. Dates derive from one fixed noon, which keeps results independent of
 * the day the tests run.
 */
#pragma once

#include "app/core/model/chat/chat_message_item.h"
#include "app/core/model/chat/chat_room_info.h"
#include "app/core/network_api/charge/charge_response_category_list.h"
#include "app/core/network_api/family/family_response_detail.h"
#include "app/generated/l10n.h"
#include "tests/support/language_scope.h"

#include <QDateTime>

#include <optional>

using RoomJson = nlohmann::ordered_json;

// The language of the kit and of the application's catalogue for one scope.
class RoomLanguage {
public:
    // The scope is a member, so the kit's language is already switched when the body loads the
    // application's catalogue.
    explicit RoomLanguage(const QString& code) : _scope(code) { S::load(QLocale(code)); }
    ~RoomLanguage() { S::load(QLocale(LocaleMessages::currentCode())); }
    RoomLanguage(const RoomLanguage&) = delete;
    RoomLanguage& operator=(const RoomLanguage&) = delete;

private:
    LanguageScope _scope;
};

// A ledger held in memory: ledger 12 "家" in CNY with members 7 安 (the user, user id 7), 8 Bo and
// 9 Ann Lee; `extra` goes into the detail (forbid flags, admin rights, ...).
class FixtureRoom : public ChatRoomInfo {
public:
    // Without the detail, familyDetail() is empty while familyId() still answers 12; `extra` is
    // then ignored.
    explicit FixtureRoom(bool withDetail = true, const RoomJson& extra = RoomJson::object()) {
        if (withDetail) {
            RoomJson members = RoomJson::array();
            const char* names[] = {"安", "Bo", "Ann Lee"};
            for (int i = 0; i < 3; ++i) {
                // Member id and user id differ except for the first member: i = 1 gives member 8
                // with user 107, i = 2 member 9 with user 207. A test that mixes up the two ids
                // therefore shows it.
                members.push_back({{"memId", 7 + i}, {"familyId", 12}, {"userId", 7 + i * 100}, {"name", names[i]},
                                   {"status", 1}});
            }
            RoomJson detail = {{"familyId", 12}, {"familyName", "家"}, {"currency", "CNY"},
                               {"addTime", "2026-01-01 00:00:00"}, {"updateTime", "2026-01-01 00:00:00"},
                               {"members", members}};
            // Replaces whole top-level keys: an `extra` holding "members" drops the three members
            // above instead of adding to them.
            detail.update(extra);
            _detail = FamilyResponseDetail::fromMap(detail);
        }
    }
    qint64 familyId() const override { return 12; }
    // The reference points into this room, so it must not outlive it.
    const std::optional<FamilyResponseDetail>& familyDetail() const override { return _detail; }
    // No key resolves here, not even a valid one; a charge has to carry its own category name, as
    // fixtureCharge() gives it.
    std::optional<ChargeResponseCategoryItem> findCategory(const std::optional<QString>&) const override { return {}; }
    std::optional<ChargeResponseCategoryItem> getCategoryParentBig(const std::optional<QString>&) const override {
        return {};
    }

private:
    std::optional<FamilyResponseDetail> _detail;
};

// 2026-03-05 12:00 local time.
inline QDateTime fixtureNoon() {
    // Local time, so the UTC value the builders store depends on the machine's zone: at UTC+8 it
    // is 04:00.
    return QDateTime(QDate(2026, 3, 5), QTime(12, 0));
}

// Passing no server time leaves serverUTCDate unset, and the client time falls back to noon.
inline ChatMessageItem fixtureText(const QString& text, qint64 memberId, bool isSender,
                                   std::optional<QDateTime> server = fixtureNoon(),
                                   ChatMessageType type = ChatMessageType::text) {
    ChatMessageItemValues values;
    values.messageType = type;
    values.text = text;
    values.creator = ChatMemberExtension::create(memberId);
    values.isSender = isSender;
    values.clientUTCDate = server ? server->toUTC() : fixtureNoon().toUTC();
    if (server) {
        values.serverUTCDate = server->toUTC();
    }
    // The key comes from member and text alone, such as "g-7-hi": two messages that must be
    // distinct need different texts or members.
    return ChatMessageItemExtension::create(12, QStringLiteral("g-%1-%2").arg(memberId).arg(text), values);
}

// A charge message: an expense of `amount` for the given members, charged at `chargeTime` and
// stored at `server` (none: pending).
inline ChatMessageItem fixtureCharge(const ChatMessageChargeItemValues& charge, bool isSender = true,
                                     std::optional<QDateTime> server = fixtureNoon(), qint64 memberId = 7) {
    // Works on a copy and fills only the fields the caller left unset, so an explicit kind,
    // amount, time or name is kept.
    ChatMessageChargeItemValues values = charge;
    if (!values.chargeKind) {
        values.chargeKind = ChargeKind::expense;
    }
    if (!values.chargeMoney) {
        // 3550 units at two decimals, that is 35.50.
        values.chargeMoney = Money::fromUnits(3550, 2);
    }
    if (!values.chargeUTCTime) {
        values.chargeUTCTime = (server ? *server : fixtureNoon()).toUTC();
    }
    if (!values.categoryName) {
        values.categoryName = QStringLiteral("午餐");
    }
    ChatMessageItemValues message;
    message.messageType = ChatMessageType::charge;
    message.chargeItem = ChatMessageChargeItemExtension::create(values);
    message.creator = ChatMemberExtension::create(memberId);
    message.isSender = isSender;
    message.clientUTCDate = (server ? *server : fixtureNoon()).toUTC();
    if (server) {
        message.serverUTCDate = server->toUTC();
    }
    // The amount is set by now, so the dereference holds. The key is built from it alone
    // ("c-35.50"): charges of equal amount share a key even when their members differ.
    return ChatMessageItemExtension::create(12, QStringLiteral("c-%1").arg(values.chargeMoney->toFixed(2)), message);
}
