// A room's message list: where a merged batch goes, lookups, sorting, deletes, recalls and failed
// sends, changed charges, and the rows it announces.

#include "tests/app/core/model/chat/message_list_fixture.h"

#include "app/core/model/chat/chat_response_send_accouting_item_extension.h"
#include "common/utils/datetime/date_time_helper.h"

#include <algorithm>

namespace {

using MessageExt = ChatMessageItemExtension;

// Each step merges into the list the one before left, so the steps can't be reordered. The
// returned value names where the new rows went: none for an empty batch, insert for rows before or
// between the held ones, add for rows at the tail, edit when the batch only replaced rows.
TEST_F(MessageListTest, MergeTellsWhereTheBatchWent) {
    ChatMessageList list(1001, 12);
    EXPECT_EQ(list.updateMulti(ChatMessages{}, false), OperationEnum::none);
    // The first batch into an empty list counts as insert, not add, although there is nothing it
    // could be older than.
    EXPECT_EQ(list.updateMulti(servers({7, 5, 6}), false), OperationEnum::insert);  // sorted first
    EXPECT_EQ(ids(list), (std::vector<qint64>{5, 6, 7}));
    EXPECT_EQ(list.updateMulti(servers({9, 8}), false), OperationEnum::add);  // newer than the room: the tail
    EXPECT_EQ(list.updateMulti(servers({3, 4}), false), OperationEnum::insert);  // older: the head
    EXPECT_EQ(ids(list), range(3, 9));

    // A known msgId with new text is replaced in place. The list is 3 to 9 here, so msgId 6 is at
    // index 3 and both length and order stay.
    EXPECT_EQ(list.updateMulti(ChatMessages{server(6, QStringLiteral("changed"))}, false), OperationEnum::edit);
    EXPECT_EQ(ids(list), range(3, 9));
    EXPECT_EQ(list[3].text(), QStringLiteral("changed"));

    // Known messages on the head or tail path are replaced, not added again.
    EXPECT_EQ(list.updateMulti(servers({8, 9}), false), OperationEnum::edit);
    // Only 1 is new and 3 is already held, yet the batch as a whole reports insert. The missing 2
    // is no obstacle: the list may have holes in its msgIds.
    EXPECT_EQ(list.updateMulti(servers({1, 3}), false), OperationEnum::insert);
    EXPECT_EQ(ids(list), (std::vector<qint64>{1, 3, 4, 5, 6, 7, 8, 9}));
}

// Starts from the eleven messages 10 to 20. Deleting one and merging it again shows that a single
// message finds its gap, whichever end the gap is nearer to.
TEST_F(MessageListTest, MiddleMessagesFindTheirPlace) {
    ChatMessageList list(1001, 12);
    list.updateMulti(servers(range(10, 20)), false);
    // 15 is held, so it is replaced and the length stays 11.
    EXPECT_EQ(list.updateMulti(servers({15}), false), OperationEnum::edit);
    EXPECT_EQ(list.length(), 11);
    EXPECT_TRUE(list.deleteMessageByMsgId(16));
    // The second delete of 16 finds no row and returns false. The hole it leaves is what the next
    // merge has to fill between 15 and 17.
    EXPECT_FALSE(list.deleteMessageByMsgId(16));
    EXPECT_EQ(list.updateMulti(servers({16}), false), OperationEnum::insert);  // from the tail
    EXPECT_TRUE(list.deleteMessageByMsgId(11));
    EXPECT_EQ(list.updateMulti(servers({11}), false), OperationEnum::insert);  // from the head
    EXPECT_EQ(ids(list), range(10, 20));
    // A gap below every message placed from the head, and a message between the last two.
    list.updateMulti(servers({40}), false);
    EXPECT_TRUE(list.deleteMessageByMsgId(10));
    // One batch with two places: 10 belongs below all held rows, 30 between 20 and 40. Neither
    // lands at the tail, so the single result is insert.
    EXPECT_EQ(list.updateMulti(servers({10, 30}), false), OperationEnum::insert);
    EXPECT_EQ(ids(list), (std::vector<qint64>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 30, 40}));
}

TEST_F(MessageListTest, AnOwnMessageStandsWhereTheServersIdPutsItOnceConfirmed) {
    // Sent while others' messages 21 and 22 came in: the server gave it 23, so every member reads
    // 21, 22, 23; the sender's list moves it there (with a row removed and one inserted).
    const auto own = [](qint64 msgId, const QString& guid) {
        // Keeps the pending row's guid, by which the list recognises the message although its
        // msgId is new to it. isSender has to be set as well: only then is the row moved, as the
        // last part of this test shows.
        return server(msgId).rebuild([&](auto& b) {
            b.guid() = guid;
            b.isSender() = true;
        });
    };
    // cameIn is merged while G is still pending, confirmedAs is the msgId G then gets, and order
    // is the final list of msgIds.
    struct Case {
        const char* name;
        std::vector<qint64> cameIn;
        qint64 confirmedAs;
        std::vector<qint64> order;
    };
    // In both cases G waits at index 11, right after 20, with the two newcomers at 12 and 13.
    // Confirmed as 23 it has to pass 21 and 22 to the end; confirmed as 21 it already stands
    // between 20 and 22 and keeps its index.
    const Case cases[] = {
        {"after the messages that came in", {21, 22}, 23, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}},
        {"between them", {22, 24}, 21, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChatMessageList list(1001, 12);
        // Connected before the first merge, because the mirror starts empty and learns of rows
        // only through the signals.
        AnnouncedMirror mirror(list);
        list.updateMulti(servers(range(10, 20)), false);
        EXPECT_EQ(list.updateMulti(ChatMessages{pending(QStringLiteral("G"))}, false), OperationEnum::add);
        // Newer messages go behind the pending one, so G stays at index 11 and the length is 11 +
        // 1 + 2 = 14.
        EXPECT_EQ(list.updateMulti(servers(c.cameIn), false), OperationEnum::add);
        EXPECT_EQ(list[11].guid(), QStringLiteral("G"));
        EXPECT_EQ(list.length(), 14);

        // The result is edit even when the row changes its position: no message was added, a known
        // one was confirmed.
        EXPECT_EQ(list.updateMulti(ChatMessages{own(c.confirmedAs, QStringLiteral("G"))}, false), OperationEnum::edit);
        EXPECT_EQ(ids(list), c.order);
        // Both lookups must name the same row after the move; an index kept from the old position
        // would make them differ.
        EXPECT_EQ(list.indexOfGuid(QStringLiteral("G")), list.indexOfMsgId(c.confirmedAs));
        // The final rows alone wouldn't show a move announced at a wrong index. The mirror would,
        // as it replays each removal and insertion.
        EXPECT_EQ(mirror.rows, std::vector<ChatMessageItem>(list.begin(), list.end()));
    }

    // Another member's message confirmed out of order (a page of the server's) is not the sender's
    // to move, and an own message already in place stays.
    ChatMessageList list(1001, 12);
    list.updateMulti(servers(range(10, 20)), false);
    list.updateMulti(ChatMessages{pending(QStringLiteral("G"))}, false);
    list.updateMulti(servers({21}), false);
    // Unlike own(), this copy doesn't set isSender, so 22 replaces the pending row at index 11 and
    // stays ahead of 21. A list is therefore not strictly ascending by msgId, and code that
    // searches it can't rely on that.
    EXPECT_EQ(list.updateMulti(ChatMessages{server(22).rebuild([](auto& b) { b.guid() = QStringLiteral("G"); })},
                               false),
              OperationEnum::edit);
    EXPECT_EQ(ids(list), (std::vector<qint64>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 21}));

    // Another member's message without msgId is never kept; the user's own is appended.
    auto othersPending = pending(QStringLiteral("P")).rebuild([](auto& b) { b.isSender() = false; });
    EXPECT_EQ(list.updateMulti(ChatMessages{othersPending}, false), OperationEnum::none);
    EXPECT_EQ(list.indexOfGuid(QStringLiteral("P")), -1);
    // A replacement and an own pending message in one batch: something was appended.
    EXPECT_EQ(list.updateMulti(ChatMessages{server(15, QStringLiteral("x")), pending(QStringLiteral("Q"))}, false),
              OperationEnum::add);
    EXPECT_EQ(list.last().guid(), QStringLiteral("Q"));
}

// Covers the lookups by msgId and guid and the free functions that read a plain ChatMessages. The
// latter have to cope with pending messages, which have no msgId, at either end.
TEST_F(MessageListTest, LookupsAndListReaders) {
    ChatMessageList list(1001, 12);
    list.updateMulti(servers({10, 11, 12}), false);
    list.updateMulti(ChatMessages{pending(QStringLiteral("A"))}, false);
    EXPECT_EQ(list.indexOfMsgId(10), 0);
    EXPECT_EQ(list.indexOfMsgId(12), 2);
    EXPECT_EQ(list.indexOfMsgId(99), -1);
    EXPECT_EQ(list.indexOfGuid(QStringLiteral("A")), 3);
    EXPECT_EQ(list.indexOfGuid(QStringLiteral("none")), -1);

    ChatMessages messages = list.items();
    // items() is copied first, so the changes below don't touch the list. The copy now reads B,
    // 10, 11, 12, A.
    messages.insert(messages.begin(), pending(QStringLiteral("B")));
    // First and last skip messages without msgId: B at the front gives way to 10, and A at the
    // back to 12.
    EXPECT_EQ(getMessageListFirstMsgId(messages), 10);
    EXPECT_EQ(getMessageListLastMsgId(messages), 12);
    messages.push_back(server(5));
    // Last goes by position and max by value. With 5 pushed to the end, last and min are both 5
    // while max remains 12.
    EXPECT_EQ(getMessageListLastMsgId(messages), 5);
    EXPECT_EQ(getMessageListMinMsgId(messages), 5);
    EXPECT_EQ(getMessageListMaxMsgId(messages), 12);
    // B is still sending and stands first, hence index 0. A list in which every message succeeded
    // gives -1.
    EXPECT_EQ(indexOfFirstNotSuccessMessage(messages), 0);
    EXPECT_TRUE(containsMessageType(messages, ChatMessageType::text));
    EXPECT_FALSE(containsMessageType(messages, ChatMessageType::charge));
    // With no msgId in the list there is no maximum, and the result is an empty optional instead
    // of 0.
    EXPECT_FALSE(getMessageListMaxMsgId(ChatMessages{pending(QStringLiteral("C"))}));
    EXPECT_EQ(indexOfFirstNotSuccessMessage(servers({1, 2})), -1);

    // Writing by index keeps the lookups right.
    list.set(0, server(9));
    // Adding the new msgId to the lookup isn't enough: the replaced row's msgId must be forgotten
    // too, or 10 would still lead to the row that now holds 9.
    EXPECT_EQ(list.indexOfMsgId(10), -1);
    EXPECT_EQ(list.indexOfMsgId(9), 0);
}

TEST_F(MessageListTest, SortingComparesByMsgIdThenTimesThenGuid) {
    // Builds a message with just the four fields the comparison reads; an empty optional stands
    // for a value the message lacks.
    const auto at = [](const char* guid, std::optional<qint64> msgId, std::optional<QDateTime> serverTime,
                       std::optional<QDateTime> clientTime) {
        return ChatMessageItem([&](ChatMessageItemBuilder& b) {
            b.guid() = QString::fromLatin1(guid);
            b.msgId() = msgId;
            b.serverUTCDate() = serverTime;
            b.clientUTCDate() = clientTime;
        });
    };
    // With msgIds on both sides nothing else counts: 1 comes before 2 although its server time is
    // nine seconds later and its guid is the greater.
    EXPECT_LT(compareChatMessages(at("b", 1, kBase.addSecs(9), {}), at("a", 2, kBase, {})), 0);
    // One side has no msgId, so the server times decide: two seconds is after one second, against
    // the order of the guids.
    EXPECT_GT(compareChatMessages(at("a", {}, kBase.addSecs(2), {}), at("b", 1, kBase.addSecs(1), {})), 0);
    // Server times are compared in whole seconds, so 900 ms is no difference. The result is 0
    // although the guids differ: equal server times are not settled by guid.
    EXPECT_EQ(compareChatMessages(at("a", {}, kBase.addMSecs(900), {}), at("b", {}, kBase, {})), 0);  // one second
    // Without msgIds and server times the client times decide, again against the order of the
    // guids.
    EXPECT_LT(compareChatMessages(at("z", {}, {}, kBase), at("a", {}, {}, kBase.addSecs(1))), 0);
    // Only one side has a time, so there is no pair of times to compare, and the order is that of
    // the guids.
    EXPECT_LT(compareChatMessages(at("a", {}, {}, {}), at("b", {}, {}, kBase)), 0);

    ChatMessages messages{at("c", {}, {}, kBase.addSecs(3)), at("x", 2, {}, {}), at("a", {}, {}, kBase.addSecs(1)),
                          at("y", 1, {}, {})};
    // Three rules meet in one sort: a precedes c by client time (1 s, 3 s), y precedes x by msgId
    // (1, 2), and the mixed pairs share no field but the guid, which puts a and c ahead of x and
    // y.
    sortMessageListAsc(messages);
    QStringList order;
    for (const auto& m : messages) {
        order.append(m.guid());
    }
    EXPECT_EQ(order, (QStringList{"a", "c", "y", "x"}));
}

TEST_F(MessageListTest, DeleteRecallAndFailedSends) {
    ChatMessageList list(1001, 12);
    list.updateMulti(servers(range(1, 5)), false);
    // Returns how many rows were removed, not how many were asked for: 9 isn't held, so three
    // requests give 2.
    EXPECT_EQ(list.deleteMessages(servers({2, 4, 9})), 2);
    EXPECT_EQ(ids(list), (std::vector<qint64>{1, 3, 5}));

    const auto notice = MessageExt::recall(QStringLiteral("msg 3"));
    // The recalled row is removed and the notice goes to the end instead of into its place. It has
    // no msgId yet, which ids() shows as 0.
    EXPECT_EQ(list.recallMessage(server(3), notice), 1);
    EXPECT_EQ(ids(list), (std::vector<qint64>{1, 5, 0}));
    EXPECT_EQ(list.last().guid(), notice.guid());
    // Message 3 is already gone, so nothing is recalled and the second notice isn't added either.
    // Otherwise repeating a recall would pile up notices.
    EXPECT_EQ(list.recallMessage(server(3), MessageExt::recall(QStringLiteral("again"))), 0);
    EXPECT_EQ(list.length(), 3);

    EXPECT_FALSE(list.getFirstFailedMessage());
    // Stands ahead of F1 in the list and has the error status too, but isn't the user's own
    // message, so it must not be offered as a failed send.
    const auto othersFailed = pending(QStringLiteral("F0"), ChatSendStatus::error).rebuild([](auto& b) {
        b.isSender() = false;
    });
    list.append(othersFailed);
    list.append(pending(QStringLiteral("F1"), ChatSendStatus::error));
    list.append(pending(QStringLiteral("F2"), ChatSendStatus::error));
    EXPECT_EQ(list.getFirstFailedMessage()->guid(), QStringLiteral("F1"));
    // A message the server refused for what it holds waits for the user: passed over.
    list.set(list.indexOfGuid(QStringLiteral("F1")),
             pending(QStringLiteral("F1"), ChatSendStatus::error).rebuild([](auto& b) { b.sendRefusal() = QStringLiteral("[40000]: 金额不正确"); }));
    // F1 still has the error status; it is its sendRefusal that takes it out of the search, and F2
    // is next in line.
    EXPECT_EQ(list.getFirstFailedMessage()->guid(), QStringLiteral("F2"));
}

// A row fails only if it is still sending, has a client time and is old enough. The limit lies
// between 600.5 seconds, which still passes, and 601, which doesn't.
TEST_F(MessageListTest, SendsStillHangingAfter600SecondsFail) {
    ChatMessageList list(1001, 12);
    // Read once from the fixture's clock, so that the ages below are exact and change only when
    // the clock is advanced.
    const QDateTime now = clock.now();
    list.append(pending(QStringLiteral("old"), ChatSendStatus::sending, now.addSecs(-601)));
    list.append(pending(QStringLiteral("recent"), ChatSendStatus::sending, now.addMSecs(-600500)));
    list.append(pending(QStringLiteral("sent"), ChatSendStatus::success, now.addSecs(-3600)));
    list.append(pending(QStringLiteral("failed"), ChatSendStatus::error, now.addSecs(-3600)));
    list.append(pending(QStringLiteral("undated"), ChatSendStatus::sending).rebuild([](auto& b) {
        b.clientUTCDate() = std::nullopt;
    }));
    // Only "old" counts. "sent" and "failed" are an hour old but no longer sending, and "undated"
    // has no time to take an age from, so it keeps waiting.
    EXPECT_EQ(list.processTimeoutSendingMessages(), 1);
    EXPECT_EQ(list[0].sendStatus(), ChatSendStatus::error);
    EXPECT_EQ(list[1].sendStatus(), ChatSendStatus::sending);
    EXPECT_EQ(list[2].sendStatus(), ChatSendStatus::success);
    EXPECT_EQ(list[4].sendStatus(), ChatSendStatus::sending);

    clock.advance(500);  // the recent one reaches 601 seconds
    // The 500 ms make 600.5 seconds into 601. "old" isn't counted again, since it already has the
    // error status, and a further call finds nothing to do.
    EXPECT_EQ(list.processTimeoutSendingMessages(), 1);
    EXPECT_EQ(list[1].sendStatus(), ChatSendStatus::error);
    EXPECT_EQ(list.processTimeoutSendingMessages(), 0);
}

// A charge of 23.45 (msgId 5) stored by the server at kBase + 5 s, sent from a clock `skew` seconds
// off the server's; when `heldChangedAt` is set, the server changed it then and the list holds
// that copy; with `pendingEdit` the list holds an edit of this client's (made on this client's
// clock, also `skew` off) not yet confirmed.
struct HeldCharge {
    qint64 skew = 0;
    // Seconds after kBase. Left empty, the copy's update time is the time it was stored, 5
    // seconds.
    std::optional<qint64> heldChangedAt;
    bool pendingEdit = false;
};

ChatResponseSendAccoutingItem accountingItem(const char* money) {
    // The amount is pasted into the JSON without quotes, so `money` has to be the text of a JSON
    // number.
    return ChatResponseSendAccoutingItem::fromMap(
        Json::parse(std::string(R"({"type":2,"categoryName":"午饭","imageKeyList":[],"money":)") + money + "}"));
}

// Server times stay free of the skew; only clientUTCDate takes it. A clock 600 seconds ahead gives
// an unedited charge a client time of 5 + 600 = 605 seconds, later than a real change at 60. A
// pending edit from a clock 600 behind gets 300 - 600 = -300, earlier than the copy it was made
// from. Comparing client times with server times would go wrong in both.
ChatMessageItem heldCharge(const HeldCharge& held) {
    const QDateTime stored = kBase.addSecs(5);
    const QDateTime changed = held.heldChangedAt ? kBase.addSecs(*held.heldChangedAt) : stored;
    return ChatMessageItemExtension::create(
               12, QStringLiteral("C"),
               {.chargeItem = ChatResponseSendAccoutingItemExtension::toChargeItem(accountingItem("23.45")),
                .clientUTCDate = (held.pendingEdit ? kBase.addSecs(300) : stored).addSecs(held.skew),
                .isSender = true,
                .messageType = ChatMessageType::charge,
                .msgId = 5,
                .serverUTCDate = stored,
                .updateUTCTime = changed})
        .rebuild([&](ChatMessageItemBuilder& b) {
            // The sending status marks the edit as not yet confirmed.
            if (held.pendingEdit) {
                b.sendStatus() = ChatSendStatus::sending;
            }
        });
}

// The server's notice that it changed charge C to `money` at kBase + `changedAt` s.
ChatMessageItem changeNotice(qint64 msgId, qint64 changedAt, const char* money) {
    const QDateTime when = kBase.addSecs(changedAt);
    // The time is written as UTC+8 wall-clock text without an offset, in whole seconds: a change
    // 60 seconds after kBase (08:00 UTC) reads 2024/05/01 16:01:00.
    const QString zone8 = DateTimeHelper::fromUTCToZone8(when).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    Json update{{"guid", "C"},
                {"msgId", 5},
                {"updateTime", zone8.toStdString()},
                {"loadData", {{"accountingItem", accountingItem(money).toMap()}}}};
    return ChatMessageItemExtension::create(12, QStringLiteral("n-%1").arg(msgId),
                                            {.messageType = ChatMessageType::statusMessageUpdate,
                                             .msgId = msgId,
                                             .serverUTCDate = when,
                                             .updateMessage = ChatResponseSend::fromMap(update)});
}

TEST_F(MessageListTest, AChangedChargeFromTheServerIsOrderedByTheServersTimesNotTheSendersClock) {
    const auto money = [](const ChatMessageList& list) {
        return list[list.indexOfGuid(QStringLiteral("C"))].chargeItem()->chargeMoney();
    };
    // Both expected amounts take the same conversion as the held and the announced charge, so the
    // comparison doesn't depend on how toChargeItem() represents an amount.
    const Money before = ChatResponseSendAccoutingItemExtension::toChargeItem(accountingItem("23.45")).chargeMoney();
    const Money after = ChatResponseSendAccoutingItemExtension::toChargeItem(accountingItem("67.89")).chargeMoney();
    struct Case {
        const char* name;
        HeldCharge held;
        qint64 changedAt;  // when the server made the change the notice carries
        bool applied;
    };
    // Without a pending edit the notice is applied unless it is older than the held copy's server
    // time: 60 against 5 and 5 against 5 are applied, 60 against 120 is not. The equal case
    // matters because the times have only whole seconds. With a pending edit all three notices
    // leave the charge alone, even the one at 60 that is newer than the held copy's 30. The skews
    // show that the sender's clock doesn't change the outcome.
    const Case cases[] = {
        {"another member's edit, sender's clock ten minutes ahead", {600, {}, false}, 60, true},
        {"another member's edit, sender's clock ten minutes behind", {-600, {}, false}, 60, true},
        {"an edit in the second the charge was stored", {600, {}, false}, 5, true},
        {"an older change arriving after a newer one, clock behind", {-600, 120, false}, 60, false},
        {"an older change arriving after a newer one, clock ahead", {600, 120, false}, 60, false},
        {"own pending edit, the copy it was made from comes again, clock behind", {-600, 30, true}, 30, false},
        {"own pending edit, an older copy, clock behind", {-600, 30, true}, 10, false},
        {"own pending edit, a copy changed later elsewhere, clock ahead", {600, 30, true}, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChatMessageList list(1001, 12);
        list.updateMulti(ChatMessages{server(4), heldCharge(c.held)}, false);
        // Goes through merge(), which carries the notice's change over to the charge it names.
        list.merge(ChatMessages{changeNotice(9, c.changedAt, "67.89")});
        // money() indexes the list with the result of this lookup, so a lost charge has to stop
        // the test before -1 is used as an index.
        ASSERT_GE(list.indexOfGuid(QStringLiteral("C")), 0);
        EXPECT_EQ(money(list), c.applied ? after : before);
    }

    // Changes applied in turn: the held copy takes each change's time, so the older one, coming again
    // (a page loaded twice), leaves the newer.
    ChatMessageList list(1001, 12);
    list.updateMulti(ChatMessages{heldCharge({600, {}, false})}, false);
    // The change at 120 is applied although the client time of the held copy is 605. From then on
    // 120 is the time to beat, and the change at 60 fails against it.
    list.merge(ChatMessages{changeNotice(9, 120, "67.89")});
    EXPECT_EQ(money(list), after);
    list.merge(ChatMessages{changeNotice(8, 60, "23.45")});
    EXPECT_EQ(money(list), after);
}

// Each of the first four calls lacks one thing: a valid time, a known guid, a guid at all, or the
// charge. Every one must return none and leave the message as it was.
TEST_F(MessageListTest, ChangedChargeNeedsAKnownMessageTimeAndCharge) {
    ChatMessageList list(1001, 12);
    const QDateTime client = kBase.addSecs(100);
    list.append(server(5).rebuild([](auto& b) { b.guid() = QStringLiteral("C"); }));
    const auto charge = defaultChatMessageChargeItem();
    EXPECT_EQ(list.updateAccountingItem(QStringLiteral("C"), QDateTime(), charge), OperationEnum::none);
    EXPECT_EQ(list.updateAccountingItem(QStringLiteral("X"), client, charge), OperationEnum::none);
    EXPECT_EQ(list.updateAccountingItem(QString(), client, charge), OperationEnum::none);
    EXPECT_EQ(list.updateAccountingItem(QStringLiteral("C"), client, std::nullopt), OperationEnum::none);
    // Checked before the valid call, so that a charge written by one of the refused calls would
    // show here.
    EXPECT_FALSE(list[0].chargeItem());
    EXPECT_EQ(list.updateAccountingItem(QStringLiteral("C"), client, charge), OperationEnum::edit);
    EXPECT_EQ(list[0].chargeItem(), charge);
    // The time passed in is stored with the charge.
    EXPECT_EQ(list[0].updateUTCTime(), client);
}

TEST_F(MessageListTest, TheAnnouncedRowsAreTheListsRowsAndSendsAreToldByGuid) {
    ChatMessageList list(1001, 12);
    AnnouncedMirror mirror(list);
    // Keeps both signals in one list, so their order is checked along with their number.
    QStringList told;
    QObject::connect(&list, &ChatMessageList::sent, [&](const QString& guid) { told << "sent " + guid; });
    QObject::connect(&list, &ChatMessageList::failed, [&](const QString& guid) { told << "failed " + guid; });
    list.updateMulti(servers({10, 12, 14}), false);
    list.updateMulti(ChatMessages{pending(QStringLiteral("P"))}, false);
    // The mirror reads list[i] while a signal is being handled and inserts at the same index. Each
    // announced range must therefore fit both the list and the rows announced so far, which is
    // hardest when one batch lands in several places.
    list.updateMulti(servers({11, 13, 15}), false);  // three gaps at once
    EXPECT_EQ(mirror.rows, list.items());
    // The own message fails, then reaches the server under a msgId; the same message merged again is
    // not a change.
    list.updateMulti(ChatMessages{pending(QStringLiteral("P"), ChatSendStatus::error)}, false);
    list.updateMulti(ChatMessages{MessageExt::create(12, QStringLiteral("P"), {.isSender = true, .msgId = 16})}, false);
    list.updateMulti(ChatMessages{server(12)}, false);
    // Exactly one entry for the failure and one for the arrival: merging the unchanged message 12
    // again tells nothing.
    EXPECT_EQ(told, QStringList({"failed P", "sent P"}));
    // 11 and 15 are not neighbours, so a single range from one to the other would take rows that
    // stay.
    list.deleteMessages(servers({11, 15}));
    list.recallMessage(server(13), MessageExt::recall(QStringLiteral("13")));
    EXPECT_EQ(mirror.rows, list.items());
}

// The user's recall makes a notice here; the server lists a notice of its own for that recall,
// pushed and in the pages loaded later, in whatever order they come. The room ends as the server
// lists it: one notice, the server's (its msgId and guid) where its msgId puts it, and the
// recalled message gone.
TEST_F(MessageListTest, ARecallEndsWithTheServersNoticeWhicheverOrderTheNoticesCome) {
    // serverNotice(7, 3) is message 7 with guid n-7, saying that message 3 (guid g-3) was
    // recalled. The link to the recalled message is in deleteMessage, and the guid there follows
    // the pattern server() uses.
    const auto serverNotice = [](qint64 msgId, qint64 recalledId) {
        return MessageExt::create(
            12, QStringLiteral("n-%1").arg(msgId),
            {.deleteMessage = ChatResponseLoadStatusDelete([&](ChatResponseLoadStatusDeleteBuilder& d) {
                 d.msgId() = recalledId;
                 d.guid() = QStringLiteral("g-%1").arg(recalledId);
             }),
             .isSender = true,
             .messageType = ChatMessageType::statusRecalled,
             .msgId = msgId,
             .serverUTCDate = kBase.addSecs(msgId),
             .text = QString()})
            .rebuild([](ChatMessageItemBuilder& b) { b.sendStatus() = ChatSendStatus::success; });
    };
    // "msgId:guid" of each row ("?guid" without a msgId).
    const auto rows = [](const ChatMessageList& list) {
        // A local notice that was left over would show up as a "?" row, so one comparison checks
        // guids, msgIds and order together.
        QStringList out;
        for (const ChatMessageItem& message : list) {
            out << (message.msgId() ? QStringLiteral("%1:").arg(*message.msgId()) : QStringLiteral("?")) + message.guid();
        }
        return out;
    };
    // local is the user's recall here; pushed and page bring the server's notice through merge(),
    // pushedByUpdate brings it through updateMulti(), and later brings only message 6.
    enum class Step { local, pushed, page, later, pushedByUpdate };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"local notice, then the pushed notice", {Step::local, Step::pushed}},
        {"local notice, then a loaded page", {Step::local, Step::page}},
        {"local notice, an older message, then the pushed notice", {Step::local, Step::later, Step::pushed}},
        {"local notice, an older message, then a loaded page", {Step::local, Step::later, Step::page}},
        {"local notice, the pushed notice, then a loaded page", {Step::local, Step::pushed, Step::page}},
        {"local notice, then the notice merged without its change", {Step::local, Step::pushedByUpdate}},
        {"pushed notice before the local one", {Step::pushed, Step::local}},
        {"pushed notice before the local one, then a loaded page", {Step::pushed, Step::local, Step::page}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChatMessageList list(1001, 12);
        AnnouncedMirror mirror(list);
        list.updateMulti(servers(range(1, 5)), false);
        for (const Step step : c.steps) {
            switch (step) {
            case Step::local:
                // In the cases where the pushed notice came first, message 3 is already gone at
                // this point, and the recall must not add a second notice beside the server's.
                list.recallMessage(server(3, QStringLiteral("msg 3")), MessageExt::recall(QStringLiteral("msg 3")));
                break;
            case Step::pushed:
                list.merge(ChatMessages{serverNotice(7, 3)});
                break;
            case Step::pushedByUpdate:
                // The local step has already removed message 3, so what is left to do here is to
                // let the server's notice take the place of the local one.
                list.updateMulti(ChatMessages{serverNotice(7, 3)}, false);
                break;
            case Step::page: {
                // The page lacks 3, as the server no longer lists it, repeats the held 1, 2, 4 and
                // 5, and brings 6 as new.
                ChatMessages page = servers({1, 2, 4, 5, 6});
                page.push_back(serverNotice(7, 3));
                list.merge(page);
                break;
            }
            case Step::later:
                // Came before the notice at the server, here after the local one.
                list.merge(servers({6}));
                break;
            }
        }
        // The sum is taken before the comparison: true if either a page or a later step ran, the
        // two steps that bring message 6.
        const bool older = std::count(c.steps.begin(), c.steps.end(), Step::page) +
                               std::count(c.steps.begin(), c.steps.end(), Step::later) > 0;
        QStringList expected{"1:g-1", "2:g-2", "4:g-4", "5:g-5"};
        if (older) {
            expected << "6:g-6";
        }
        // Last in every case, behind 6 where that came: the notice stands by its msgId 7, not
        // where the local notice was put.
        expected << "7:n-7";
        EXPECT_EQ(rows(list), expected);
        // Loading a page or merging a notice must not bring the recalled message back.
        EXPECT_EQ(list.indexOfGuid(QStringLiteral("g-3")), -1);
        EXPECT_EQ(mirror.rows, list.items());
        // Another recall's notice stays beside it.
        list.merge(ChatMessages{serverNotice(8, 4)});
        EXPECT_EQ(std::count_if(list.begin(), list.end(),
                                [](const ChatMessageItem& m) { return m.messageType() == ChatMessageType::statusRecalled; }),
                  2);
    }
}

}  // namespace
