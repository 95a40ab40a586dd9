/*
 * Builds the data the home screen tests run on: ledger details, members, messages, statistics and
 * rooms held in memory. homeLedger() joins the pieces by storing a homeDetail() in a homeRoom(),
 * and homeUnread() and homeDraft() then alter that room through its setters. FakeHomeState hands
 * such rooms to the code under test from plain fields that a test sets directly. A change made on
 * a room is announced by the room itself, while a change of the list must be followed by
 * announce().
 */
#pragma once

#include "app/core/room/chat_room.h"
#include "app/page/home/home_ledger.h"
#include "app/page/home/home_state.h"
#include "app/core/init/app_global_vars.h"
#include "common/utils/platform_import/device_info_util.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "tests/app/core/network_api/family_fixture.h"
#include "tests/support/look_grabs.h"
#include "tests/support/memory_box.h"
#include "tests/support/task_runner.h"

#include <QAbstractScrollArea>

#include <memory>

using HomeJson = nlohmann::ordered_json;

// What every home screen test starts from: the pictures kept for the looks, the application's titles
// in both languages, the device read, and a signed-in profile.
inline void homeSignedInSetUp() {
    // The matching LookGrabs::tearDown() is left to the caller, as in HomePageTest::TearDown().
    LookGrabs::setUp();
    AppGlobalVars::instance();
    runTask(DeviceInfoUtil::instance().init());
    runTask(SharedPreferenceUtils::saveUserProfileJson({{QStringLiteral("isLogined"), true}}));
}

// A ledger detail with members named after `names` (member ids 1, 2, ...), the first one the user's.
inline FamilyResponseDetail homeDetail(qint64 familyId, const QString& name, const QStringList& names = {QStringLiteral("Me")},
                                       const HomeJson& extra = HomeJson::object()) {
    HomeJson members = HomeJson::array();
    for (int i = 0; i < names.size(); ++i) {
        // With names Alice and Bob, Alice gets memId 1 and userId 7, Bob memId 2 and userId 101.
        // Member ids start at 1 in each ledger, so they tell members apart only within one.
        members.push_back({{"memId", i + 1}, {"familyId", familyId}, {"userId", i == 0 ? 7 : 100 + i},
                           {"name", names.at(i).toStdString()}, {"status", 1}});
    }
    HomeJson detail = {{"familyId", familyId}, {"familyName", name.toStdString()}, {"addTime", "2026-01-01 00:00:00"},
                       {"updateTime", "2026-01-01 00:00:00"}, {"members", members}};
    // Merged last so that `extra` wins: a new key such as "currency" is added, while an existing
    // one such as "members" is replaced whole.
    detail.update(extra);
    return FamilyResponseDetail::fromMap(detail);
}

inline ChatMember homeMember(qint64 memberId, const QString& name) {
    return ChatMember([&](ChatMemberBuilder& b) {
        b.memberId() = memberId;
        b.name() = name;
    });
}

inline ChatMessageItem homeMessage(ChatMessageType type, const QString& text, qint64 memberId, bool isSender,
                                   ChatSendStatus status = ChatSendStatus::success) {
    ChatMessageItemValues values;
    values.messageType = type;
    values.text = text;
    // The creator carries no name, so a sender name shown on a card, as in "[1
    // messages]Alice:Paid", has to come from elsewhere than the message.
    values.creator = homeMember(memberId, QString());
    values.isSender = isSender;
    // The guid depends on the member alone: two messages of member 2 both get "guid-2".
    return ChatMessageItemExtension::create(1, QStringLiteral("guid-%1").arg(memberId), values).rebuild([&](ChatMessageItemBuilder& b) {
        b.sendStatus() = status;
    });
}

inline ChargeOverviewResponseStatistics homeStatistics(std::optional<const char*> out, std::optional<const char*> in,
                                                       int range = 2) {
    return ChargeOverviewResponseStatistics([&](ChargeOverviewResponseStatisticsBuilder& b) {
        // An absent total stays unset, which is not the same as "0", a set amount of zero.
        if (out) {
            b.outTotalMoney() = money(*out);
        }
        if (in) {
            b.inTotalMoney() = money(*in);
        }
        // The default 2 agrees with the "2" key of the statistics maps and the
        // globalStatisticsRange in HomePageTest.
        b.dateRangeType() = range;
    });
}

// A state of the test's own, registered for the test.
class FakeHomeState : public HomeState {
public:
    HomeLedgerList list;
    Rx<bool> newMessage{false};
    qint64 active = 0;
    ChargeGlobalOption option = defaultChargeGlobalOption();
    // Empty means no limit; with 3 here and adminCount at 3, adding a ledger is refused with a
    // toast.
    std::optional<qint64> maxAccounts;
    qint64 adminCount = 0;
    // Must equal the userId homeDetail() gives the first member, and the "7" ending the privacy
    // lock's preference key in the tests.
    qint64 user = 7;
    bool signedInNow = false;
    QAbstractScrollArea* homeList = nullptr;

    HomeLedgerList ledgers() const override { return list; }
    Rx<bool>& hasNewMessage() override { return newMessage; }
    qint64 activeFamilyId() const override { return active; }
    void setActiveFamilyId(qint64 familyId) override { active = familyId; }
    ChargeGlobalOption chargeOption() const override { return option; }
    std::optional<qint64> maxAccountSize() const override { return maxAccounts; }
    qint64 createFamilyCount() const override { return adminCount; }
    qint64 userId() const override { return user; }
    bool signedInThisRun() const override { return signedInNow; }
    void setHomeList(QAbstractScrollArea* list) override { homeList = list; }

    // The signal carries no data, so set `list` first; listeners read it again through ledgers().
    void announce() { Q_EMIT changed(); }
};

// A room of ledger `id` over boxes in memory, without a detail.
inline std::shared_ptr<ChatRoom> homeRoom(qint64 id) {
    // One box serves all three storage arguments, but each room gets its own, so rooms share no
    // stored data.
    auto box = std::make_shared<MemoryBox>();
    return std::make_shared<ChatRoom>(id, box, box, box);
}

// A room of ledger `id` with its detail stored (see homeDetail).
inline std::shared_ptr<ChatRoom> homeLedger(qint64 id, const QString& name, const QStringList& members = {QStringLiteral("Me")},
                                            const HomeJson& extra = HomeJson::object()) {
    auto room = homeRoom(id);
    room->setFamilyDetail(homeDetail(id, name, members, extra));
    return room;
}

// The room's unread count.
inline void homeUnread(ChatRoom& room, qint64 count) {
    // Rebuilt from the room's current counter, so its other values stay.
    room.setCounter(room.counter().rebuild([&](ChatRoomCounterBuilder& b) { b.newMsgCount() = count; }));
}

// The room's saved input bar with `text`.
inline void homeDraft(ChatRoom& room, const QString& text) {
    // Starts from the default state, so whatever else the room's input bar had saved is replaced
    // too.
    room.setInputStateData(defaultChatInputStateData().rebuild([&](ChatInputStateDataBuilder& b) { b.inputText() = text; }));
}
