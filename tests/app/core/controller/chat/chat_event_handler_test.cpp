// The chat controller's handling of pushed events: each event name with a small payload, read as the
// stream reads it, and what the room's list, its counter, its message store's announcements, the
// toasts the home page shows of the refused events and the neighbours saw afterwards.

#include "tests/app/core/controller/chat/chat_world.h"

#include "app/core/controller/chat_event_handler.h"
#include "app/core/controller/sse_business_dispatch.h"
#include "app/core/model/chat/chat_message_item.h"
#include "app/page/home/home_chat_reports.h"

#include <QTemporaryDir>

using namespace chat_test;

namespace {

// This id has to stay outside the ids the test server gives its ledgers. If the client knew a
// ledger 999, the refusal rows would merge their messages instead of showing the toast.
constexpr qint64 kOtherLedger = 999;
// The toast of a pushed message for a ledger or member the client does not know (the same text in
// both languages).
const QString kNotFound = QStringLiteral("未找到的帐本或成员");

// Ids of the running server, handed to the table's lambdas because they are not known when the
// table is built. `alice` and `bob` are member ids of the home ledger, not user ids, since they
// end up as `memId` and `senderId`.
struct EventWorld {
    qint64 home = 0;
    qint64 alice = 0;
    qint64 bob = 0;
};

// A server message of ledger `familyId` from member `memId`.
Json serverMessage(qint64 familyId, qint64 memId, qint64 msgId, const std::string& guid, int type, Json loadData) {
    // The message's string id is derived from its number, so number 2 gives "m2", while the guid
    // is chosen freely. The cases compare lists by guid and name messages to delete by number.
    return Json{{"id", "m" + std::to_string(msgId)},
                {"guid", guid},
                {"status", 1},
                {"serverDate", "2024/05/02 00:30:01"},
                {"clientDate", "2024/05/02 00:30:00"},
                {"clientTimezone", 480},
                {"msgId", msgId},
                {"read", false},
                {"familyId", familyId},
                {"memId", memId},
                {"loadDataType", type},
                {"loadData", std::move(loadData)}};
}

// The text is built from the guid ("b2" gives "text b2"), so messages with different guids also
// differ in content.
Json textMessage(qint64 familyId, qint64 memId, qint64 msgId, const std::string& guid) {
    return serverMessage(familyId, memId, msgId, guid, 1, Json{{"text", "text " + guid}});
}

// The data text as the stream's parser hands it over: the blank after "data:" kept, a line end.
QString dataText(const Json& payload) {
    return QStringLiteral(" ") + q(payload.dump()) + QStringLiteral("\n");
}

struct Event {
    QString name;
    QString data;
};

// The envelope's ledger and sender are passed apart from the message's own `familyId` and `memId`,
// so a case can make the two disagree. The message number is copied from the message, so a message
// numbered 0 also gives an envelope numbered 0.
Event newMessage(qint64 familyId, qint64 senderId, const Json& message) {
    return {QStringLiteral("FAMILY_MESSAGE_NEW"),
            dataText(Json{{"familyId", familyId},
                          {"senderId", senderId},
                          {"msgId", message.value("msgId", 0)},
                          {"data", message}})};
}

// Unlike a new message, the envelope of a status carries no `senderId`; the sender is found in the
// message alone.
Event status(qint64 familyId, const Json& message) {
    return {QStringLiteral("FAMILY_MESSAGE_STATUS_TEXT"),
            dataText(Json{{"familyId", familyId}, {"msgId", message.value("msgId", 0)}, {"data", message}})};
}

struct Case {
    const char* name;
    std::function<std::vector<Event>(const EventWorld&)> events;
    QStringList guids;       // the room's list afterwards, oldest first
    qint64 unread;           // the room's unread count afterwards (status messages are not counted)
    // Each text is a sign with the first and last row it touched: "+1-1" is one message inserted
    // at row 1, "+1-2" two messages inserted together at rows 1 and 2, "-0-0" a removal of row 0
    // and "~1-1" a change of row 1 in place.
    QStringList storeEvents;  // what the room's message store announced after the seed, in order
    QStringList toasts;
    // "%1" stands for the home ledger's id, which `withLedger` fills in before the comparison. The
    // order of the calls counts.
    QStringList calls;  // neighbour calls after the seed
    // An extra look at the client after the common comparisons. A row that gives `removals` but
    // needs no check has to write `nullptr` here, because the fields are filled by position.
    std::function<void(ChatClient&, qint64 home)> check = nullptr;
    // What the room told of messages withdrawn elsewhere: "msgId kind".
    QStringList removals = {};
};

// The amount is a JSON number in whole currency units, so 15.0 is fifteen. Two calls with the same
// guid and number but another amount give the old and the new state of one charge.
Json chargeMessage(qint64 familyId, qint64 memId, qint64 msgId, const std::string& guid, double money) {
    return serverMessage(familyId, memId, msgId, guid, 5,
                         Json{{"text", "早餐"},
                              {"accountingItem",
                               {{"imageKeyList", Json::array()},
                                {"type", 2},
                                {"money", money},
                                {"itemDate", "2024/05/02 00:30:00"}}}});
}

// "b1" from Bob is in the room before each case (not counted in the events and calls).
const std::vector<Case>& cases() {
    // Built once and shared. The lambdas capture nothing and take the ids as a parameter, so the
    // table does not depend on a particular server.
    static const std::vector<Case> table{
        {"a new message from another member is merged and counted",
         [](const EventWorld& w) { return std::vector<Event>{newMessage(w.home, w.bob, textMessage(w.home, w.bob, 2, "b2"))}; },
         {"b1", "b2"}, 2, {"+1-1"}, {}, {}},
        {"the event name may carry a prefix",
         [](const EventWorld& w) {
             Event e = newMessage(w.home, w.bob, textMessage(w.home, w.bob, 2, "b2"));
             e.name = QStringLiteral("SSEBusinessType.FAMILY_MESSAGE_NEW");
             return std::vector<Event>{e};
         },
         {"b1", "b2"}, 2, {"+1-1"}, {}, {}},
        {"message number 0: nothing, no toast",
         [](const EventWorld& w) {
             // The sender and ledger are fine here, so the number 0 is the sole reason for the
             // refusal. It counts as missing ids, which shows no toast, unlike an unknown ledger
             // or an empty payload.
             return std::vector<Event>{newMessage(w.home, w.bob, textMessage(w.home, w.bob, 0, "b2"))};
         },
         {"b1"}, 1, {}, {}, {}},
        {"a ledger the user does not have: nothing, the toast",
         [](const EventWorld& w) {
             // An unknown ledger is refused without asking the neighbours for anything, so the
             // expected calls are empty. The reload in the next row is for an unknown sender in a
             // known ledger.
             return std::vector<Event>{newMessage(kOtherLedger, w.bob, textMessage(kOtherLedger, w.bob, 2, "b2"))};
         },
         {"b1"}, 1, {}, {kNotFound}, {}},
        {"a sender the ledger does not list even after its detail is reloaded: nothing, the toast",
         [](const EventWorld& w) {
             // No member 777 exists in the home ledger. The handler first asks for the ledger's
             // detail, as its copy could be out of date, and refuses the message when the sender
             // is still not listed afterwards.
             return std::vector<Event>{newMessage(w.home, 777, textMessage(w.home, 777, 2, "b2"))};
         },
         {"b1"}, 1, {}, {kNotFound}, {QStringLiteral("reloadFamilyDetail:%1")}},
        {"the detail is reloaded once for a sender: the next message of theirs is refused at once",
         [](const EventWorld& w) {
             // Both messages are refused and each gets its toast, but one reload serves the two.
             // Without that memory, a sender who stays unknown would cause a reload with each
             // message.
             return std::vector<Event>{newMessage(w.home, 777, textMessage(w.home, 777, 2, "x2")),
                                       newMessage(w.home, 777, textMessage(w.home, 777, 3, "x3"))};
         },
         {"b1"}, 1, {}, {kNotFound, kNotFound}, {QStringLiteral("reloadFamilyDetail:%1")}},
        {"a listed sender whose message names another ledger: the message is left out, the toast",
         [](const EventWorld& w) {
             // The envelope passes, as Bob is listed in the home ledger, but the message inside
             // names ledger 999. The ledger is therefore checked again for the message itself, and
             // no detail is reloaded for the mismatch.
             return std::vector<Event>{newMessage(w.home, w.bob, textMessage(kOtherLedger, w.bob, 2, "b2"))};
         },
         {"b1"}, 1, {}, {kNotFound}, {}},
        {"a batch with two messages from members the ledger does not list: the rest merges, one toast",
         [](const EventWorld& w) {
             // The envelope's sender is Bob, so it is the messages' own members, 777 and 778, that
             // fail. The two share one reload and one toast, and "b4" still goes in at row 1,
             // raising the unread count from 1 to 2.
             const Json payload{{"familyId", w.home},
                                {"senderId", w.bob},
                                {"msgId", 4},
                                {"batchData", Json::array({textMessage(w.home, 777, 2, "x2"),
                                                           textMessage(w.home, 778, 3, "x3"),
                                                           textMessage(w.home, w.bob, 4, "b4")})}};
             return std::vector<Event>{{QStringLiteral("FAMILY_MESSAGE_BATCH"), dataText(payload)}};
         },
         {"b1", "b4"}, 2, {"+1-1"}, {kNotFound}, {QStringLiteral("reloadFamilyDetail:%1")}},
        {"no payload: nothing taken, the home page says so",
         [](const EventWorld& w) {
             // The ids are complete, so the event gets past that check and is refused because it
             // has neither `data` nor `batchData`.
             return std::vector<Event>{{QStringLiteral("FAMILY_MESSAGE_NEW"),
                                        dataText(Json{{"familyId", w.home}, {"senderId", w.bob}, {"msgId", 2}})}};
         },
         {"b1"}, 1, {}, {QStringLiteral("SseResponseMessageNew: 数据负载区为null")}, {}},
        {"a batch with its own message merges only that message",
         [](const EventWorld& w) {
             // When both fields are filled, `data` wins and `batchData` is ignored: "b3" does not
             // reach the list.
             const Json payload{{"familyId", w.home},
                                {"senderId", w.bob},
                                {"msgId", 2},
                                {"data", textMessage(w.home, w.bob, 2, "b2")},
                                {"batchData", Json::array({textMessage(w.home, w.bob, 3, "b3")})}};
             return std::vector<Event>{{QStringLiteral("FAMILY_MESSAGE_BATCH"), dataText(payload)}};
         },
         {"b1", "b2"}, 2, {"+1-1"}, {}, {}},
        {"a batch merges its messages in one go",
         [](const EventWorld& w) {
             // Both messages arrive in a single insertion, "+1-2", instead of "+1-1" followed by
             // "+2-2". The unread count goes from 1 to 2, not to 3, although two messages joined.
             const Json payload{{"familyId", w.home},
                                {"senderId", w.bob},
                                {"msgId", 3},
                                {"batchData", Json::array({textMessage(w.home, w.bob, 2, "b2"),
                                                           textMessage(w.home, w.alice, 3, "a3")})}};
             return std::vector<Event>{{QStringLiteral("FAMILY_MESSAGE_BATCH"), dataText(payload)}};
         },
         {"b1", "b2", "a3"}, 2, {"+1-2"}, {}, {}},
        {"read on another device: the room is read locally, nothing is sent",
         [](const EventWorld& w) {
             // Number 1 is the seeded "b1". The unread count drops from 1 to 0 while the list
             // stays as it was, so the store announces nothing.
             return std::vector<Event>{{QStringLiteral("FAMILY_MESSAGE_READ"),
                                        dataText(Json{{"familyId", w.home}, {"msgId", 1}})}};
         },
         {"b1"}, 0, {}, {}, {}},
        {"read without a message number: nothing",
         [](const EventWorld& w) {
             return std::vector<Event>{{QStringLiteral("FAMILY_MESSAGE_READ"), dataText(Json{{"familyId", w.home}})}};
         },
         {"b1"}, 1, {}, {}, {}},
        {"a delete status removes the message and tells the room; the status message joins the list",
         [](const EventWorld& w) {
             // The removal comes before the merge: "b1" leaves row 0, then "s2" enters the empty
             // list at row 0. Merging first would have given "+1-1" and then "-0-0". The unread
             // count keeps the 1 from the seed, as deleting the message does not lower it.
             return std::vector<Event>{status(w.home, serverMessage(w.home, w.bob, 2, "s2", 7,
                                                                    Json{{"deleteMessage", {{"msgId", 1}, {"guid", "b1"}}}}))};
         },
         {"s2"}, 1, {"-0-0", "+0-0"}, {}, {}, nullptr, {"1 statusMessageDelete"}},
        {"a delete status for a message the room lacks: no delete event, the status still merges",
         [](const EventWorld& w) {
             // The store has nothing to remove, so it announces the insertion alone. The room's
             // `pushedRemoval` signal is still sent with number 50, so a listener has to cope with
             // a number that the list does not hold.
             return std::vector<Event>{status(w.home, serverMessage(w.home, w.bob, 2, "s2", 7,
                                                                    Json{{"deleteMessage", {{"msgId", 50}, {"guid", "x"}}}}))};
         },
         {"b1", "s2"}, 1, {"+1-1"}, {}, {}, nullptr, {"50 statusMessageDelete"}},
        {"a recall status without the guid names the message number",
         [](const EventWorld& w) {
             // With no guid in the payload, "b1" has to be found by its number. The type 11
             // reaches the room's listeners as `statusRecalled`, where type 7 gives
             // `statusMessageDelete`, though both remove the message.
             return std::vector<Event>{
                 status(w.home, serverMessage(w.home, w.bob, 2, "s2", 11, Json{{"deleteMessage", {{"msgId", 1}}}}))};
         },
         {"s2"}, 1, {"-0-0", "+0-0"}, {}, {}, nullptr, {"1 statusRecalled"}},
        {"a charge update status replaces the charge",
         [](const EventWorld& w) {
             // The charge arrives first with 15.00, then the status brings it again under the same
             // guid and number with 20.00 and version 2. It is changed in place, "~1-1", before
             // "s3" is added at row 2. The unread count is the seed plus the charge, 2.
             Json changed = chargeMessage(w.home, w.bob, 2, "c2", 20.0);
             changed["version"] = 2;
             return std::vector<Event>{
                 newMessage(w.home, w.bob, chargeMessage(w.home, w.bob, 2, "c2", 15.0)),
                 status(w.home, serverMessage(w.home, w.bob, 3, "s3", 6, Json{{"updateMessage", changed}}))};
         },
         {"b1", "c2", "s3"}, 2, {"+1-1", "~1-1", "+2-2"}, {}, {},
         [](ChatClient& client, qint64 home) {
             // Looked up by the unchanged guid, which must now lead to the new amount: 2000 units
             // with 2 decimals is 20.00.
             const auto charge = client.message(home, QStringLiteral("c2"));
             ASSERT_TRUE(charge && charge->chargeItem());
             EXPECT_EQ(charge->chargeItem()->chargeMoney(), Money::fromUnits(2000, 2));
         }},
        {"a category change reloads the ledger's categories",
         [](const EventWorld& w) {
             // The reload is for the ledger named inside `familyCategoryChange`, not simply the
             // envelope's. A later row sends another ledger's id in that place and expects no
             // reload.
             return std::vector<Event>{status(
                 w.home, serverMessage(w.home, w.bob, 2, "s2", 9, Json{{"familyCategoryChange", {{"familyId", w.home}}}}))};
         },
         {"b1", "s2"}, 1, {"+1-1"}, {}, {QStringLiteral("reloadFamilyCategories:%1")}},
        {"a ledger change reloads its detail, also an invitation someone took (a member joined)",
         [](const EventWorld& w) {
             // Change types 1 and 2 lead to the same call when the ledger is known. The two events
             // give two reloads; they are not joined into one. Neither status raises the unread
             // count.
             return std::vector<Event>{
                 status(w.home, serverMessage(w.home, w.bob, 2, "s2", 8,
                                              Json{{"familyDetailChange", {{"familyId", w.home}, {"familyChangeType", 1}}}})),
                 status(w.home, serverMessage(w.home, w.bob, 3, "s3", 8,
                                              Json{{"familyDetailChange", {{"familyId", w.home}, {"familyChangeType", 2}}}}))};
         },
         {"b1", "s2", "s3"}, 1, {"+1-1", "+2-2"}, {},
         {QStringLiteral("reloadFamilyDetail:%1"), QStringLiteral("reloadFamilyDetail:%1")}},
        {"statuses about a ledger the user does not have change nothing; a change of one reloads the ledger "
         "list, an invitation to one shows the invitations",
         [](const EventWorld& w) {
             // Of the four, "s3" alone is merged, because its envelope names the home ledger, yet
             // the foreign ledger inside it causes no category reload. "s2" must not delete the
             // home ledger's number 1. For the unknown ledger, change type 1 loads the ledger list
             // ("s4") and type 2 shows the invitations ("s5"). None of them shows a toast, unlike
             // a new message for such a ledger.
             return std::vector<Event>{
                 status(kOtherLedger, serverMessage(kOtherLedger, w.bob, 2, "s2", 7,
                                                    Json{{"deleteMessage", {{"msgId", 1}, {"guid", "b1"}}}})),
                 status(w.home, serverMessage(w.home, w.bob, 3, "s3", 9,
                                              Json{{"familyCategoryChange", {{"familyId", kOtherLedger}}}})),
                 status(kOtherLedger, serverMessage(kOtherLedger, w.bob, 4, "s4", 8,
                                                    Json{{"familyDetailChange", {{"familyId", kOtherLedger},
                                                                                 {"familyChangeType", 1}}}})),
                 status(kOtherLedger, serverMessage(kOtherLedger, w.bob, 5, "s5", 8,
                                                    Json{{"familyDetailChange", {{"familyId", kOtherLedger},
                                                                                 {"familyChangeType", 2}}}}))};
         },
         {"b1", "s3"}, 1, {"+1-1"}, {}, {QStringLiteral("loadRemoteFamilies"), QStringLiteral("handleInvitations")}},
        {"statistics are stored and the room told",
         [](const EventWorld& w) {
             // The count of 1 is read back at the end of the test. Statistics are not a message,
             // so the list, the unread count and the store's events stay as the seed left them.
             const Json stats{{"familyId", w.home}, {"outTotalMoney", 12.5}, {"outRowCount", 1}};
             const Json payload{{"familyId", w.home},
                                {"data", {{"familyId", w.home}, {"loadDataType", 10}, {"loadData", {{"familyStatistics", stats}}}}}};
             return std::vector<Event>{{QStringLiteral("FAMILY_STATISTICS"), dataText(payload)}};
         },
         {"b1"}, 1, {}, {}, {}},
        {"unknown names, a lower-case name and data that is not JSON are dropped",
         [](const EventWorld& w) {
             // `lower` keeps a good payload and `broken` a good name, so each can fail for one
             // reason alone: names are matched with their case, and JSON that breaks off is
             // dropped without a toast.
             Event lower = newMessage(w.home, w.bob, textMessage(w.home, w.bob, 2, "b2"));
             lower.name = QStringLiteral("family_message_new");
             Event broken = newMessage(w.home, w.bob, textMessage(w.home, w.bob, 3, "b3"));
             broken.data = QStringLiteral(" {\"familyId\": ");
             return std::vector<Event>{{QStringLiteral("SOMETHING_ELSE"), dataText(Json::object())}, lower, broken};
         },
         {"b1"}, 1, {}, {}, {}},
    };
    return table;
}

// Works on its own copy, so the shared table keeps its "%1". Texts without the marker, such as
// "loadRemoteFamilies", are passed over because `QString::arg` warns when there is nothing to
// replace.
QStringList withLedger(QStringList texts, qint64 home) {
    for (QString& text : texts) {
        if (text.contains(QStringLiteral("%1"))) {
            text = text.arg(home);
        }
    }
    return texts;
}

// Hands an event to the controller as the stream does: read where it arrives, dropped when it is no
// business event.
void deliver(ChatClient& client, const Event& event) {
    if (const auto business = SSEBusinessDispatch::decode(SSEModel{std::nullopt, event.name, event.data})) {
        client.chat->eventHandler().handle(*business);
    }
}

TEST(ChatEventsTest, EachEventNameChangesTheRoomAsItsHandlerSays) {
    // One server serves the whole table, while each row gets its own folder and client. That is
    // why rows can use the same guids and message numbers again without seeing what an earlier row
    // merged.
    ChatServer server;
    const EventWorld w{server.home, server.aliceMember, server.bobMember};
    for (const Case& row : cases()) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        ChatClient client(server, dir.path());
        client.loadRooms();
        auto room = client.chat->roomData().find(w.home);
        ASSERT_NE(room, nullptr);
        // The seed depends on this: with Bob unlisted, "b1" would be refused and the comparisons
        // below would fail for a misleading reason. A failed ASSERT ends the whole test, not just
        // this row.
        ASSERT_TRUE(room->getChatMember(w.bob)) << "the ledger's detail lists Bob";
        const Event seed = newMessage(w.home, w.bob, textMessage(w.home, w.bob, 1, "b1"));
        deliver(client, seed);
        // The seed's announcements have to be through before the recorder below is attached and
        // the calls are cleared, or they would show up in the row's expected events.
        flushEvents();
        StoreEvents storeEvents(client.list(w.home));
        client.neighbours->calls.clear();
        bool updated = false;
        QObject::connect(client.chat.get(), &ChatController::updated, [&updated] { updated = true; });
        // The refused events reach the user through the home page, which follows the controller.
        QObject homePage;
        followChatReports(*client.chat, &homePage);
        QStringList removals;
        QObject::connect(room.get(), &ChatRoom::pushedRemoval, &homePage, [&removals](qint64 msgId, ChatMessageType kind) {
            removals << QString::number(msgId) + u' ' + enumName(kind);
        });

        // A row's events go in back to back, with no turn of the event loop between them, so a
        // later one can arrive while an earlier one is still waiting for a reload.
        for (const Event& event : row.events(w)) {
            deliver(client, event);
        }
        // The handler can hold events back, for example while a ledger's detail is reloaded.
        // Reading the room before it has let go of them would compare a half-finished state; the
        // flush after it lets the queued signals arrive.
        ASSERT_TRUE(waitUntil([&] { return !client.chat->eventHandler().holdsEvents(); }));
        flushEvents();

        QStringList guids;
        for (const ChatMessageItem& message : client.list(w.home)) {
            guids << message.guid();
        }
        EXPECT_EQ(guids, row.guids);
        EXPECT_EQ(room->newMsgCount(), row.unread);
        EXPECT_EQ(storeEvents.events, row.storeEvents);
        QStringList toasts;
        // Copied into a `QStringList` because `texts()` gives a `std::vector`, which does not
        // compare with the row's list.
        for (const QString& text : client.toasts->texts()) {
            toasts << text;
        }
        EXPECT_EQ(toasts, row.toasts);
        EXPECT_EQ(client.neighbours->calls, withLedger(row.calls, w.home));
        EXPECT_EQ(removals, row.removals);
        // The server is shared, so this covers the requests of the earlier rows too. It matters
        // most for the read event, which must not be echoed back as a read mark.
        EXPECT_TRUE(server.server.http().requestsTo("/api/chat/message/read").empty()) << "nothing is sent";
        if (row.check) {
            row.check(client, w.home);
        }
        // The check is tied to the row's name, which has to keep beginning with "statistics" for
        // these expectations to run.
        if (QString::fromUtf8(row.name).startsWith(QStringLiteral("statistics"))) {
            ASSERT_TRUE(room->statistics());
            EXPECT_EQ(room->statistics()->outRowCount(), 1);
            EXPECT_TRUE(updated);
        }
    }
}

// A refused pushed event is told once per event with the controller's signal; the controller itself
// shows nothing, and the home page's follower shows the toast only while the page lives.
TEST(ChatEventsTest, ARefusedEventIsAnnouncedOnceAndShownOnlyByTheHomePage) {
    ChatServer server;
    const EventWorld w{server.home, server.aliceMember, server.bobMember};
    QTemporaryDir dir;
    ChatClient client(server, dir.path());
    client.loadRooms();
    std::vector<ChatEventError> refused;
    // Connected for the whole test, so `refused` goes on counting through the page's life below
    // and after it, independent of the toasts.
    QObject::connect(client.chat.get(), &ChatController::pushedEventRefused,
                     [&refused](ChatEventError error) { refused.push_back(error); });
    const Json batch{{"familyId", w.home},
                     {"senderId", w.bob},
                     {"msgId", 4},
                     {"batchData", Json::array({textMessage(w.home, 777, 2, "x2"), textMessage(w.home, 778, 3, "x3"),
                                                textMessage(w.home, w.bob, 4, "b4")})}};
    const Event unknownLedger = newMessage(kOtherLedger, w.bob, textMessage(kOtherLedger, w.bob, 2, "b2"));
    const Event partlyUnknown{QStringLiteral("FAMILY_MESSAGE_BATCH"), dataText(batch)};
    // Neither a message nor a batch came with it.
    const Event empty{QStringLiteral("FAMILY_MESSAGE_NEW"),
                      dataText(Json{{"familyId", w.home}, {"senderId", w.bob}, {"msgId", 5}})};

    deliver(client, unknownLedger);
    deliver(client, partlyUnknown);
    deliver(client, empty);
    flushEvents();
    // Three events give three refusals in the order of delivery. The batch counts once although
    // two of its messages, from 777 and 778, were left out.
    EXPECT_EQ(refused, (std::vector<ChatEventError>{ChatEventError::unknownLedgerOrMember,
                                                    ChatEventError::unknownLedgerOrMember, ChatEventError::noPayload}));
    EXPECT_TRUE(client.toasts->shown.empty()) << "the controller shows nothing";

    {
        // The block sets the page's lifetime: destroying `homePage` at its end is what stops the
        // toasts for the last delivery.
        QObject homePage;
        followChatReports(*client.chat, &homePage);
        deliver(client, unknownLedger);
        deliver(client, empty);
        flushEvents();
        EXPECT_EQ(client.toasts->texts(),
                  (std::vector<QString>{kNotFound, QStringLiteral("SseResponseMessageNew: 数据负载区为null")}));
    }
    deliver(client, unknownLedger);
    flushEvents();
    // Three refusals before the page existed, two while it lived and one after it: 6. The toasts
    // stay at the two shown in between.
    EXPECT_EQ(refused.size(), 6U);
    EXPECT_EQ(client.toasts->texts().size(), 2U) << "no toast once the home page is gone";
}

// The ledger port answers the category trees' loads with their failure as it is, and the chat
// decides: the reload a pushed category change asks for is logged, the refresh of the merged status
// message and the one of a room's opening are told over the home screen, each once.
TEST(ChatEventsTest, FailedCategoryLoadsAreToldOnceWhereNobodyElseTellsThem) {
    ChatServer server;
    const EventWorld w{server.home, server.aliceMember, server.bobMember};
    QTemporaryDir dir;
    ChatClient client(server, dir.path());
    client.loadRooms();
    // Set after the rooms are loaded, so the failure meets the loads that this test sets off and
    // not those of the start.
    client.neighbours->categoriesRefused = Failure<FamilyError>(FamilyError::requestFailed);

    deliver(client, status(w.home, serverMessage(w.home, w.bob, 2, "s2", 9,
                                                 Json{{"familyCategoryChange", {{"familyId", w.home}}}})));
    ASSERT_TRUE(waitUntil([&] { return !client.chat->eventHandler().holdsEvents(); }));
    flushEvents();
    // The calls were not cleared after the start, so the test looks for this one among them
    // instead of comparing the whole list.
    EXPECT_TRUE(client.neighbours->calls.contains(QStringLiteral("reloadFamilyCategories:%1").arg(w.home)));
    ASSERT_EQ(client.neighbours->announced.size(), 1U) << "the merged status message's refresh";

    auto room = client.chat->openFamily(w.home, std::make_shared<RecordingScroller>());
    ASSERT_NE(room, nullptr);
    // Opening the room starts its load without waiting for the answer, hence the wait for the
    // second announcement. The size is compared again after a flush, so that a third one arriving
    // late would be noticed.
    ASSERT_TRUE(waitUntil([&] { return client.neighbours->announced.size() == 2; }));
    flushEvents();
    EXPECT_EQ(client.neighbours->announced.size(), 2U);
    EXPECT_EQ(client.neighbours->announced.back().reason(), FamilyError::requestFailed);
    EXPECT_TRUE(client.toasts->shown.empty()) << "the chat shows nothing";
}

// The handler's answer for pushed messages and read marks: how much it took, or why it took nothing.
TEST(ChatEventsTest, MessageAndReadEventsAnswerWhatTheyTookOrWhyNot) {
    ChatServer server;
    const EventWorld w{server.home, server.aliceMember, server.bobMember};
    QTemporaryDir dir;
    ChatClient client(server, dir.path());
    client.loadRooms();
    // The number is taken as Json so that null can mean leaving the key out altogether:
    // `read(w.home, nullptr)` sends `familyId` alone, while 3 sends both.
    const auto read = [](qint64 familyId, const Json& msgId) {
        Json payload{{"familyId", familyId}};
        if (!msgId.is_null()) {
            payload["msgId"] = msgId;
        }
        return Event{QStringLiteral("FAMILY_MESSAGE_READ"), dataText(payload)};
    };
    const Json batch{{"familyId", w.home},
                     {"senderId", w.bob},
                     {"msgId", 3},
                     {"batchData", Json::array({textMessage(w.home, w.bob, 2, "b2"), textMessage(w.home, w.alice, 3, "a3")})}};
    struct Row {
        const char* name;
        Event event;
        std::string answer;
    };
    // The rows run in order on one client, so they use different message numbers and guids. An
    // answer is the number taken, with the number left out where there are any, or the name of the
    // error. A read mark for an unknown ledger answers "0", not an error, whereas a message for
    // one answers "unknownLedgerOrMember".
    const Row rows[] = {
        {"one message", newMessage(w.home, w.bob, textMessage(w.home, w.bob, 1, "b1")), "1"},
        {"a batch of two", {QStringLiteral("FAMILY_MESSAGE_BATCH"), dataText(batch)}, "2"},
        {"a listed sender's message naming another ledger is left out",
         newMessage(w.home, w.bob, textMessage(kOtherLedger, w.bob, 4, "b4")), "0, 1 left out"},
        {"message number 0", newMessage(w.home, w.bob, textMessage(w.home, w.bob, 0, "b5")), "missingIds"},
        {"no payload",
         {QStringLiteral("FAMILY_MESSAGE_NEW"), dataText(Json{{"familyId", w.home}, {"senderId", w.bob}, {"msgId", 6}})},
         "noPayload"},
        {"a ledger the user does not have", newMessage(kOtherLedger, w.bob, textMessage(kOtherLedger, w.bob, 7, "b7")),
         "unknownLedgerOrMember"},
        {"a sender the ledger does not list", newMessage(w.home, 777, textMessage(w.home, 777, 8, "x8")),
         "unknownLedgerOrMember"},
        {"read in the user's ledger", read(w.home, 3), "1"},
        {"read in a ledger the user does not have", read(kOtherLedger, 3), "0"},
        {"read without a message number", read(w.home, nullptr), "missingIds"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The payload is parsed on its own and the handler's methods are called directly, as
        // `deliver` would drop the answer. The event's name serves here to pick the method, and
        // single messages and batches share `processFamilyMessageNew`.
        const auto payload = SSEBusinessDispatch::payloadOf(row.event.data);
        ASSERT_TRUE(payload);
        ChatEventHandler& handler = client.chat->eventHandler();
        const std::string got = row.event.name == QStringLiteral("FAMILY_MESSAGE_READ")
                                    ? answer(handler.processFamilyMessageRead(*payload))
                                    : answer(handler.processFamilyMessageNew(*payload));
        EXPECT_EQ(got, row.answer);
    }
}

}  // namespace
