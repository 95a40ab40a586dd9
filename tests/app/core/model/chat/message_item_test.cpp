/*
 * Follows a message record from its creation to what the user sees: the defaults, the JSON keys
 * and their reading back, then the texts, names, dates and editing rights derived from it. The
 * deriving functions take a room pointer. For the creator and the editing right a null pointer
 * means that the message's ledger is searched among the user's rooms, so it matters whether a test
 * has already added a room. The language, the clock and those rooms are shared through the fixture
 * and stay as set until they are changed.
 */
#include "app/core/model/chat/chat_message_item.h"
#include "tests/app/core/model/model_fixture.h"

#include "common/utils/data_model/record_error.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

using MessageExt = ChatMessageItemExtension;

class MessageItemTest : public ModelTest {
protected:
    // The creator is written after the values are copied, so one passed in more is replaced. The
    // ledger is fixed at 12, the id by which a lookup without a room must find the ledger.
    static ChatMessageItem fromMember(qint64 memberId, const ChatMessageItemValues& more = {}) {
        ChatMessageItemValues values = more;
        values.creator = ChatMemberExtension::create(memberId);
        return MessageExt::create(12, newMessageGuid(), values);
    }
};

TEST_F(MessageItemTest, CreateDefaults) {
    const auto message = MessageExt::create(12, QStringLiteral("g-1"));
    EXPECT_EQ(message.messageType(), ChatMessageType::text);
    // With no values given, a message counts as a read text that was sent successfully by someone
    // else. A message of the user's own has to say isSender.
    EXPECT_EQ(message.sendStatus(), ChatSendStatus::success);
    EXPECT_EQ(message.read(), true);
    EXPECT_EQ(message.isSender(), false);
    EXPECT_EQ(message.familyId(), 12);
    EXPECT_EQ(message.clientUTCDate(), clock.now().toUTC());
    EXPECT_EQ(message.clientUTCDate()->timeSpec(), Qt::UTC);
    // The zone is kept in minutes, while Qt gives the offset in seconds: UTC+8 is 28800 / 60 =
    // 480.
    EXPECT_EQ(message.clientTimezone(), clock.now().offsetFromUtc() / 60);
    EXPECT_FALSE(message.msgId());
    EXPECT_FALSE(message.dbId());
    EXPECT_FALSE(message.familyStatisticsMap());

    // A local time is kept as its instant and written with the Z suffix.
    const QDateTime local(QDate(2024, 5, 1), QTime(16, 30), QTimeZone(8 * 3600));
    const auto dated = MessageExt::create(12, QStringLiteral("g-2"), {.clientTimezone = 480, .clientUTCDate = local});
    EXPECT_EQ(dated.clientUTCDate(), utc(2024, 5, 1, 8, 30));
    EXPECT_EQ(dated.toMap()["clientUTCDate"], "2024-05-01T08:30:00.000Z");
    EXPECT_EQ(dated.clientTimezone(), 480);
}

TEST_F(MessageItemTest, JsonUsesTheServerLikeKeys) {
    const auto message = MessageExt::create(12, QStringLiteral("g"),
                                     {.addUTCTime = utc(2024, 5, 1), .msgId = 3, .updateUTCTime = utc(2024, 5, 2)});
    const Json json = message.toMap();
    EXPECT_EQ(json["status"], "success");
    EXPECT_EQ(json["addTime"], "2024-05-01T00:00:00.000Z");
    EXPECT_EQ(json["updateTime"], "2024-05-02T00:00:00.000Z");
    // Three fields have a JSON key that differs from their name: status, addTime and updateTime.
    // The field names themselves must not show up beside them.
    for (const char* absent : {"sendStatus", "addUTCTime", "updateUTCTime"}) {
        EXPECT_FALSE(json.contains(absent)) << absent;
    }
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) {
        keys.push_back(key);
    }
    // Unset fields leave no key, and the order is fixed, so a field added to the record changes
    // this list.
    EXPECT_EQ(keys, (std::vector<std::string>{"guid", "clientUTCDate", "clientTimezone", "familyId", "status",
                                              "messageType", "addTime", "updateTime", "msgId", "read", "isSender"}));
    EXPECT_EQ(ChatMessageItem::fromMap(json), message);

    const auto old = ChatMessageItem::fromMap(Json::parse(R"({"guid":"g","sendStatus":"error","addUTCTime":"x"})"));
    // Data written with the field names is not refused. Those keys are simply not known, so the
    // values stay unset and the "x" is never read as a time.
    EXPECT_FALSE(old.sendStatus());
    EXPECT_FALSE(old.addUTCTime());

    // The guid is the one value required here. fromMap throws without it, while fromCache turns
    // the same failure, and text that isn't JSON, into no message.
    EXPECT_THROW(ChatMessageItem::fromMap(Json::parse(R"({"msgId":1})")), DeserializationError);
    EXPECT_FALSE(ChatMessageItem::fromCache(Json::parse(R"({"msgId":1})")));
    EXPECT_FALSE(ChatMessageItem::fromCache(QStringLiteral("not json")));
    EXPECT_EQ(ChatMessageItem::fromCache(message.toJson()), message);
}

TEST_F(MessageItemTest, UnreadMarkerAndRecallNotice) {
    const auto marker = MessageExt::unread();
    EXPECT_EQ(marker.messageType(), ChatMessageType::statusUnread);
    // Member id 0 is the system's, the same id that ChatMemberExtension::system gives at the end
    // of this test.
    EXPECT_EQ(marker.creator()->memberId(), 0);
    EXPECT_EQ(marker.isSender(), false);
    EXPECT_EQ(marker.familyId(), 0);
    EXPECT_EQ(marker.read(), true);
    EXPECT_FALSE(marker.msgId());
    EXPECT_EQ(MessageExt::unread(utc(2024, 1, 1)).clientUTCDate(), utc(2024, 1, 1));

    const auto notice = MessageExt::recall(QStringLiteral("abc"));
    EXPECT_EQ(notice.messageType(), ChatMessageType::statusRecalled);
    EXPECT_EQ(notice.isSender(), true);
    // The recalled text stays on the notice, although toText shows a fixed phrase for this type
    // and not the text.
    EXPECT_EQ(notice.text(), QStringLiteral("abc"));
    // Two notices with the same text still need different guids.
    EXPECT_NE(notice.guid(), MessageExt::recall(QStringLiteral("abc")).guid());
    // The pattern is a random (version 4) UUID in lower case without braces: the third group
    // starts with 4 and the fourth with 8, 9, a or b.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                    .match(notice.guid())
                    .hasMatch())
        << notice.guid().toStdString();
    EXPECT_EQ(ChatMemberExtension::system().toMap().dump(), R"({"memberId":0})");
}

TEST_F(MessageItemTest, DateRowAboveAMessage) {
    const QDateTime base = utc(2024, 5, 1, 10, 0);
    const auto at = [](const std::optional<QDateTime>& server, const std::optional<QDateTime>& client) {
        return ChatMessageItem([&](ChatMessageItemBuilder& b) {
            b.guid() = newMessageGuid();
            b.serverUTCDate() = server;
            b.clientUTCDate() = client;
        });
    };
    // The client time lies three hours back so that using it by mistake would show: the previous
    // message of the 61 minutes case would then count as newer, and no row would appear.
    const auto current = at(base, base.addSecs(-3 * 3600));  // the server time wins over the client's
    struct Case {
        const char* name;
        std::optional<ChatMessageItem> previous;
        bool shown;
    };
    // The gap is counted in whole minutes and must exceed 60. A gap of 60:59 is still 60 minutes
    // and shows nothing, 61 minutes shows the row. A previous message without a time counts like
    // none at all.
    const std::vector<Case> cases = {
        {"no previous", std::nullopt, true},
        {"previous without a time", at(std::nullopt, std::nullopt), true},
        {"30 minutes", at(base.addSecs(-30 * 60), std::nullopt), false},
        {"60 minutes 59 seconds", at(base.addSecs(-(60 * 60 + 59)), std::nullopt), false},
        {"61 minutes", at(base.addSecs(-61 * 60), std::nullopt), true},
        {"61 minutes by client time", at(std::nullopt, base.addSecs(-61 * 60)), true},
        {"previous is newer", at(base.addSecs(2 * 3600), std::nullopt), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MessageExt::needShowDateTime(current, c.previous ? &*c.previous : nullptr), c.shown) << c.name;
    }
    // A message without any time has no date to show, so it gets no row even as the first one.
    EXPECT_FALSE(MessageExt::needShowDateTime(at(std::nullopt, std::nullopt), nullptr));
}

TEST_F(MessageItemTest, EditingOthersChargesFailsClosedWhileTheLedgerIsUnknown) {
    const auto own = fromMember(7, {.isSender = true, .messageType = ChatMessageType::charge});
    const auto others = fromMember(8, {.messageType = ChatMessageType::charge});
    TestRoom forbidding(12);
    forbidding.detail = sampleDetail(true);
    TestRoom allowing(12);
    allowing.detail = sampleDetail(false);
    TestRoom unknown(12);

    // The message is held by reference and the room by pointer, so both must outlive the table.
    struct Case {
        const char* name;
        const ChatMessageItem& message;
        const ChatRoomInfo* room;
        bool allowed;
    };
    // The user's own charge may be edited whatever the ledger says. Someone else's needs a ledger
    // whose detail is loaded and does not forbid it, so a room without detail counts as a no.
    const Case cases[] = {
        {"own, forbidding ledger", own, &forbidding, true},
        {"own, unknown ledger", own, nullptr, true},
        {"other's, forbidding ledger", others, &forbidding, false},
        {"other's, allowing ledger", others, &allowing, true},
        {"other's, room without detail", others, &unknown, false},
        {"other's, no room anywhere", others, nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MessageExt::canEditOrDeleteCharge(c.message, c.room), c.allowed) << c.name;
    }
    // The room handed is read as it is now; without one, the message's ledger is looked up.
    const auto room = addRoom(false);
    EXPECT_TRUE(MessageExt::canEditOrDeleteCharge(others, room.get()));
    EXPECT_TRUE(MessageExt::canEditOrDeleteCharge(others, nullptr));
    // The detail is changed in place on the same room, and both ways of asking must follow at
    // once, so the answer can't be remembered from the first call.
    room->detail = sampleDetail(true);
    EXPECT_FALSE(MessageExt::canEditOrDeleteCharge(others, room.get()));
    EXPECT_FALSE(MessageExt::canEditOrDeleteCharge(others, nullptr));
}

TEST_F(MessageItemTest, CreatorAsTheLedgerKnowsThemNow) {
    const auto bob = fromMember(8);
    const auto stranger = fromMember(42);
    // No room exists yet, so the name is built from the member id. This fallback is the same in
    // both languages, unlike the word for the user.
    EXPECT_EQ(MessageExt::getCreatorShowName(stranger, nullptr), QStringLiteral("成员42"));
    useLanguage("en");
    EXPECT_EQ(MessageExt::getCreatorShowName(stranger, nullptr), QStringLiteral("成员42"));
    EXPECT_EQ(MessageExt::getCreatorShowName(fromMember(7, {.isSender = true}), nullptr), QStringLiteral("you"));
    EXPECT_EQ(MessageExt::getCreatorShowName(MessageExt::create(12, QStringLiteral("g")), nullptr), QStringLiteral("成员null"));
    useLanguage("zh");
    EXPECT_EQ(MessageExt::getCreatorShowName(fromMember(7, {.isSender = true}), nullptr), QStringLiteral("你"));

    const auto room = addRoom();
    EXPECT_EQ(MessageExt::getCreatorShowName(bob, room.get()), QStringLiteral("Bob"));
    // Without a room handed, the message's ledger is found among the user's rooms.
    EXPECT_EQ(MessageExt::getCreatorShowName(bob, nullptr), QStringLiteral("Bob"));
    EXPECT_EQ(MessageExt::getCreator(bob, nullptr)->name(), QStringLiteral("Bob"));
    // A member the room doesn't know gets the same fallback as without a room.
    EXPECT_EQ(MessageExt::getCreatorShowName(stranger, room.get()), QStringLiteral("成员42"));
    EXPECT_EQ(MessageExt::getCreatorShowName(fromMember(9), room.get()), QStringLiteral("Carl"));  // removed members keep their name
    const auto creator = MessageExt::getCreator(fromMember(7), room.get());
    ASSERT_TRUE(creator);
    EXPECT_EQ(creator->name(), QStringLiteral("Alice"));
    EXPECT_EQ(creator->icon(), QStringLiteral("https://127.0.0.1:9/a.png"));  // the picture address, not the icon key
    // If the room doesn't know the member, the creator stored in the message is returned
    // unchanged.
    EXPECT_EQ(MessageExt::getCreator(stranger, room.get()), stranger.creator());
}

TEST_F(MessageItemTest, TextByTypeAndLanguage) {
    struct Case {
        ChatMessageType type;
        std::optional<const char*> zh;
        std::optional<const char*> en;
    };
    // A type without a value gives no text at all, which is different from an empty one. A charge
    // belongs there as long as no charge is attached.
    const Case cases[] = {
        {ChatMessageType::none, std::nullopt, std::nullopt},
        {ChatMessageType::text, "hello", "hello"},
        {ChatMessageType::charge, std::nullopt, std::nullopt},  // no charge attached
        {ChatMessageType::audio, "[语音]", "[audio]"},
        {ChatMessageType::image, "[图片]", "[image]"},
        {ChatMessageType::video, "[视频]", "[video]"},
        {ChatMessageType::statusCategoryChanged, "修改了分类设置", "changed charge categories"},
        {ChatMessageType::statusFamilyChanged, "修改了账本信息", "edited this account"},
        {ChatMessageType::statusMessageDelete, "删除了一条消息", "deleted a message"},
        {ChatMessageType::statusMessageUpdate, "修改了一条记账", "updated a charge"},
        {ChatMessageType::statusRecalled, "撤回了一条消息", "recalled a message"},
        {ChatMessageType::statusUnread, "以下为新消息", "below are new messages"},
        {ChatMessageType::statusStatistics, std::nullopt, std::nullopt},
        {ChatMessageType::status, std::nullopt, std::nullopt},
    };
    for (const char* language : {"zh", "en"}) {
        useLanguage(language);
        for (const Case& c : cases) {
            // Each message carries the text "hello", so the table also shows that only the plain
            // text type uses it and the others ignore it.
            const auto message = MessageExt::create(12, QStringLiteral("g"), {.messageType = c.type, .text = QStringLiteral("hello")});
            // Wrapping one side in std::string compares the characters. Two const char pointers
            // would be compared by address.
            const auto expected = language == std::string("zh") ? c.zh : c.en;
            const auto text = MessageExt::toText(message, nullptr);
            // Has to stop the test on a mismatch, because the text is dereferenced below whenever
            // one is expected.
            ASSERT_EQ(text.has_value(), expected.has_value()) << enumName(c.type).toStdString() << language;
            if (expected) {
                EXPECT_EQ(*text, QString::fromUtf8(*expected)) << enumName(c.type).toStdString();
            }
        }
    }
}

TEST_F(MessageItemTest, ChangedChargeNoticeQuotesTheNewCharge) {
    // The new charge arrives inside the server's answer, under loadData and accountingItem. Its
    // type 2 is an expense, as the quoted texts below show.
    const auto update = ChatResponseSend::fromMap(Json::parse(
        R"({"msgId":5,"loadData":{"accountingItem":{"type":2,"money":20,"categoryName":"午饭"}}})"));
    const auto notice = MessageExt::create(12, QStringLiteral("g"),
                                    {.messageType = ChatMessageType::statusMessageUpdate, .updateMessage = update});
    ASSERT_TRUE(MessageExt::updateChargeItem(notice));
    EXPECT_EQ(MessageExt::updateChargeItem(notice)->chargeMoney(), Money(20));
    // The flags add the quoted charge, which the plain call in the test above leaves out. Without
    // a room the quote has no currency symbol, and the quotation marks follow the language.
    EXPECT_EQ(MessageExt::toText(notice, nullptr, std::nullopt, true, true), QStringLiteral("修改了一条记账 “支出午饭20.00”"));
    useLanguage("en");
    EXPECT_EQ(MessageExt::toText(notice, nullptr, std::nullopt, true, true), QStringLiteral("updated a charge \"Expense 午饭20.00\""));
    const auto bare = MessageExt::create(12, QStringLiteral("g"), {.messageType = ChatMessageType::statusMessageUpdate});
    // A notice without an update has no charge to quote, and its text keeps an empty pair of
    // quotation marks.
    EXPECT_FALSE(MessageExt::updateChargeItem(bare));
    EXPECT_EQ(MessageExt::toText(bare, nullptr, std::nullopt, true, true), QStringLiteral("updated a charge \"\""));
}

TEST_F(MessageItemTest, DerivedDatesAndKinds) {
    const auto message = MessageExt::create(12, QStringLiteral("g"),
                                     {.clientUTCDate = utc(2024, 5, 1, 16, 30), .dbId = QString(),
                                      .messageType = ChatMessageType::statusUnread});
    // Eight hours are added to the client's UTC time: 16:30 on 1 May reads 00:30 on 2 May.
    EXPECT_EQ(MessageExt::client8Date(message)->toString(QStringLiteral("yyyy/MM/dd HH:mm")), QStringLiteral("2024/05/02 00:30"));
    EXPECT_EQ(MessageExt::localDate(message), utc(2024, 5, 1, 16, 30));
    // Checked separately because the comparison above looks at the instant only and would accept a
    // UTC date too.
    EXPECT_EQ(MessageExt::localDate(message)->timeSpec(), Qt::LocalTime);
    // An empty dbId counts like a missing one. Only a dbId with content puts the message in edit
    // mode.
    EXPECT_FALSE(MessageExt::isEditMode(message));
    EXPECT_TRUE(MessageExt::isEditMode(message.rebuild([](auto& b) { b.dbId() = QStringLiteral("x"); })));
    EXPECT_FALSE(MessageExt::isUserMessage(message));
    EXPECT_TRUE(MessageExt::isUserMessage(message.rebuild([](auto& b) { b.messageType() = ChatMessageType::video; })));
    // A message without a type is not taken for a user's message, so a missing type ends up on the
    // same side as the status kinds.
    EXPECT_FALSE(MessageExt::isUserMessage(message.rebuild([](auto& b) { b.messageType() = std::nullopt; })));
}

}  // namespace
