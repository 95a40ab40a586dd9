// The sync position against the loopback server, where it must hold what a user meets: a room that
// holds pushed messages but never had a complete answer, a room whose first answer was empty, older
// pages below a message held apart from the rest, a catch-up more than one answer behind, an answer
// whose newest entry the client does not keep, and a catch-up that failed or that the server refused
// while the stream stays up.

#include "tests/app/core/controller/chat/chat_world.h"

#include "app/core/controller/chat_event_handler.h"
#include "app/core/controller/chat_stream_link.h"
#include "app/core/controller/sse_business_dispatch.h"
#include "tests/support/fake_clock.h"

#include <QTemporaryDir>

using namespace chat_test;

namespace {

// Bob's texts in "home" on the server, told to nobody: their msgIds.
std::vector<qint64> positionPostUnheard(ChatServer& world, int count) {
    return world.server.edit([&](qbtest::ServerState& s) {
        std::vector<qint64> ids;
        for (int i = 0; i < count; ++i) {
            ids.push_back(s.addText(world.home, world.bobMember, "text " + std::to_string(i),
                                    QDateTime::currentDateTimeUtc()));
        }
        return ids;
    });
}

// The server's message `msgId` of "home" handed to the client as its stream pushes it.
void positionPushLive(ChatServer& world, ChatClient& client, qint64 msgId) {
    const Json view = world.server.read([&](const qbtest::ServerState& s) {
        for (const auto& m : s.ledger(world.home)->messages) {
            if (m.msgId() == msgId) {
                return s.viewOf(m, world.home, world.alice, false);
            }
        }
        return Json();
    });
    ASSERT_FALSE(view.is_null()) << msgId;
    const Json event{{"familyId", world.home}, {"senderId", view.value("memId", 0)}, {"msgId", msgId}, {"data", view}};
    const auto business = SSEBusinessDispatch::decode(
        SSEModel{std::nullopt, QStringLiteral("FAMILY_MESSAGE_NEW"), QStringLiteral(" ") + q(event.dump()) + "\n"});
    ASSERT_TRUE(business.has_value());
    client.chat->eventHandler().handle(*business);
}

// The msgIds the client's "home" holds, ascending.
std::vector<qint64> positionHeld(ChatClient& client, qint64 home) {
    std::vector<qint64> ids;
    for (const ChatMessageItem& message : client.list(home)) {
        if (message.msgId()) {
            ids.push_back(*message.msgId());
        }
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Every listed message of "home" on the server, ascending.
std::vector<qint64> positionOnServer(ChatServer& world) {
    return world.server.read([&](const qbtest::ServerState& s) {
        std::vector<qint64> ids;
        for (const auto& m : s.ledger(world.home)->messages) {
            ids.push_back(m.msgId());
        }
        return ids;
    });
}

int positionListCalls(ChatServer& world) {
    return int(world.server.http().requestsTo("/api/chat/message/list").size());
}

// The user's first message list is refused while the stream connects; three texts reach the user
// live, then thirty are posted that the user cannot hear (the server down, or the application
// closed). The catch-up, or the next start, asks the newest page, then the page before it, which
// meets what the room holds: every message comes, none of the thirty is left between them.
TEST(ChatSyncPositionTest, ARoomWithoutACompleteAnswerAsksTheNewestPageThenDownToWhatItHolds) {
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "the next start" : "the catch-up");
        ChatServer world;
        QTemporaryDir dir;
        auto client = std::make_unique<ChatClient>(world, dir.path());
        client->loadRooms();
        world.server.failWithEnvelope("/chat/message/list", 50000, "busy", 1);
        const ChatSyncResult<> first = runTask(client->chat->sync().loadRemote());
        ASSERT_FALSE(first.has_value());
        for (const qint64 id : positionPostUnheard(world, 3)) {
            positionPushLive(world, *client, id);
        }
        ASSERT_EQ(client->list(world.home).length(), 3);
        positionPostUnheard(world, 30);
        if (restart) {
            runTask(client->chat->messageData().saveCache());
            client.reset();
            client = std::make_unique<ChatClient>(world, dir.path());
            ASSERT_TRUE(runTask(client->chat->sync().init()).has_value());
        } else {
            ASSERT_TRUE(runTask(client->chat->sync().catchUp(false)).has_value());
        }
        EXPECT_EQ(positionHeld(*client, world.home), positionOnServer(world));
    }
}

// The newest page asked for an empty room may come after pushed messages older than its oldest one
// arrived meanwhile: the same load asks the page before it, which meets them, and claims nothing of
// the hole between them before.
TEST(ChatSyncPositionTest, TheNewestPageAbovePushedMessagesAsksThePageBeforeIt) {
    ChatServer world;
    QTemporaryDir dir;
    ChatClient client(world, dir.path());
    client.loadRooms();
    const std::vector<qint64> early = positionPostUnheard(world, 3);
    const std::vector<qint64> late = positionPostUnheard(world, 30);
    ChatMessageList& list = client.list(world.home);
    // What the server holds when the page was made: the newest 20 of them; the three early ones
    // pushed before the page arrived.
    for (const qint64 id : early) {
        positionPushLive(world, client, id);
    }
    const QList<FamilyMessageRequest> recent{FamilyMessageRequest(world.home, world.aliceMember, 0, MessageDirection::recent)};
    const int before = positionListCalls(world);
    ASSERT_TRUE(runTask(client.chat->sync().loadAllRoomsMessages(recent)));
    EXPECT_EQ(positionHeld(client, world.home), positionOnServer(world));
    EXPECT_EQ(positionListCalls(world) - before, 2) << "the newest 20, then the 13 before them";
    EXPECT_EQ(list.syncedUpTo(), late.back());
    EXPECT_EQ(list.wholeFrom(), early.front());
}

// The first load of the room is answered, complete and empty, and the room's older pages count as
// reached. Others post 25 while the user hears nothing: the catch-up asks the newest page (not after
// what the room holds), and the pages before it are asked again down to the ledger's first message.
TEST(ChatSyncPositionTest, AnEmptyFirstAnswerThenMessagesMissedAllLoad) {
    ChatServer world;
    QTemporaryDir dir;
    ChatClient client(world, dir.path());
    client.loadRooms();
    ASSERT_TRUE(runTask(client.chat->sync().loadRemote()).has_value());
    const auto room = client.chat->roomData().find(world.home);
    EXPECT_EQ(answer(runTask(client.chat->sync().loadRoomPrePage(room))), "0");
    ASSERT_TRUE(room->reachedFirstPage);
    EXPECT_EQ(client.list(world.home).syncedUpTo(), std::optional<qint64>(0));

    positionPostUnheard(world, 25);
    ASSERT_TRUE(runTask(client.chat->sync().catchUp(false)).has_value());
    EXPECT_FALSE(room->reachedFirstPage) << "the newest page began a stretch of its own";
    for (int pages = 0; !room->reachedFirstPage && pages < 5; ++pages) {
        ASSERT_TRUE(runTask(client.chat->sync().loadRoomPrePage(room)));
    }
    EXPECT_EQ(positionHeld(client, world.home), positionOnServer(world));
}

// The room holds its newest page and, far below it, one old charge the user opened from the
// statistics. Older pages are asked from the oldest message of the newest page, not from the old
// charge: none of the messages between them is skipped.
TEST(ChatSyncPositionTest, OlderPagesAreAskedFromTheStretchNotFromAMessageHeldBelowIt) {
    ChatServer world;
    QTemporaryDir dir;
    ChatClient client(world, dir.path());
    client.loadRooms();
    const qint64 charge = world.server.edit([&](qbtest::ServerState& s) {
        return s.addCharge(world.home, world.bobMember,
                           qbtest::ChargeSeed::of(2, 1800, "expense_food", QDateTime::currentDateTimeUtc()));
    });
    positionPostUnheard(world, 45);
    ASSERT_TRUE(runTask(client.chat->sync().loadAllRoomsMessages()));
    std::string id;
    for (const Json& message : world.server.messagesOf(world.home)) {
        if (message.value("msgId", qint64(0)) == charge) {
            id = message.value("id", std::string());
        }
    }
    ASSERT_TRUE(runTask(client.chat->getChargeDetail(q(id))).has_value());
    ASSERT_EQ(positionHeld(client, world.home).front(), charge);
    const auto room = client.chat->roomData().find(world.home);
    for (int pages = 0; !room->reachedFirstPage && pages < 5; ++pages) {
        ASSERT_TRUE(runTask(client.chat->sync().loadRoomPrePage(room)));
    }
    EXPECT_EQ(positionHeld(client, world.home), positionOnServer(world));
}

// Pushed messages move no position, so in a long session it falls behind by more than one answer
// carries (the loopback server's cap is 500): the catch-up asks again until nothing is left.
TEST(ChatSyncPositionTest, ACatchUpMoreThanOneAnswerBehindAsksUntilNothingIsLeft) {
    ChatServer world;
    QTemporaryDir dir;
    ChatClient client(world, dir.path());
    positionPostUnheard(world, 2);
    client.loadRooms();
    ASSERT_TRUE(runTask(client.chat->sync().loadRemote()).has_value());
    for (const qint64 id : positionPostUnheard(world, 520)) {
        positionPushLive(world, client, id);
    }
    const std::vector<qint64> missed = positionPostUnheard(world, 2);
    const int before = positionListCalls(world);
    ASSERT_TRUE(runTask(client.chat->sync().catchUp(false)).has_value());
    EXPECT_EQ(positionHeld(client, world.home), positionOnServer(world));
    EXPECT_EQ(client.list(world.home).syncedUpTo(), missed.back());
    // 500, the 24 after them, and the empty answer that says nothing is left.
    EXPECT_EQ(positionListCalls(world) - before, 3);
}

// The newest entry of an answer is one the client does not keep (a notice without a member): it
// still moves the position, so the next load does not ask for it again. Both as the newest page of
// an empty room and as the next answer of a loaded one.
TEST(ChatSyncPositionTest, AnEntryTheClientDropsStillMovesThePosition) {
    for (const bool loadedBefore : {false, true}) {
        SCOPED_TRACE(loadedBefore ? "a later answer" : "the first page");
        ChatServer world;
        QTemporaryDir dir;
        ChatClient client(world, dir.path());
        client.loadRooms();
        positionPostUnheard(world, 2);
        if (loadedBefore) {
            ASSERT_TRUE(runTask(client.chat->sync().loadAllRoomsMessages()));
            positionPostUnheard(world, 1);
        }
        const qint64 notice = world.server.edit([&](qbtest::ServerState& s) {
            return s.appendMessage(*s.ledger(world.home), 0, 0, "memberless", 8, Json::object(),
                                   QDateTime::currentDateTimeUtc(), "2024/05/02 00:30:00", 480)
                .msgId();
        });
        ASSERT_TRUE(runTask(client.chat->sync().loadAllRoomsMessages()));
        EXPECT_EQ(client.list(world.home).syncedUpTo(), notice);
        EXPECT_EQ(client.chat->sync().getFamilyMessageRequest().front().msgId(), notice);
        EXPECT_EQ(client.list(world.home).length(), loadedBefore ? 3 : 2) << "the notice itself is not kept";
    }
}

// The stream stays up but the catch-up it asked for was refused: it is tried again after a wait
// that grows, and ends once one went through. Sign-out ends the waiting; a new request of the stream
// starts the waits over.
TEST(ChatSyncPositionTest, AFailedCatchUpIsTriedAgainWithAGrowingWait) {
    FakeClock clock(QDateTime::currentDateTime());
    ChatServer world;
    QTemporaryDir dir;
    ChatClient client(world, dir.path());
    client.loadRooms();
    ASSERT_TRUE(runTask(client.chat->sync().loadRemote()).has_value());
    ASSERT_TRUE(client.neighbours->onStreamAlive);
    const std::vector<qint64> missed = positionPostUnheard(world, 2);
    const auto settle = [&] {
        return waitUntil([&] { return !client.chat->sync().isCatchUpPending() && !client.chat->sync().isLoadingRemote(); });
    };
    const auto attemptsAfter = [&](qint64 ms) {
        const int before = positionListCalls(world);
        clock.advance(ms);
        // A call started by the wait is answered before the count is read.
        waitUntil([&] { return positionListCalls(world) > before && client.chat->sync().isCatchUpRetryWaiting(); }, 2000);
        settle();
        return positionListCalls(world) - before;
    };

    world.server.failWithEnvelope("/chat/message/list", 50000, "busy", 2);
    client.neighbours->onStreamAlive(StreamAlive::back);
    ASSERT_TRUE(waitUntil([&] { return client.chat->sync().isCatchUpRetryWaiting(); }));
    EXPECT_EQ(attemptsAfter(ChatSync::kCatchUpRetryFirstMs - 1), 0);
    EXPECT_EQ(attemptsAfter(1), 1) << "the first wait";
    ASSERT_TRUE(client.chat->sync().isCatchUpRetryWaiting());
    EXPECT_EQ(attemptsAfter(ChatSync::kCatchUpRetryFirstMs), 0) << "the second wait is longer";
    clock.advance(ChatSync::kCatchUpRetryFirstMs);
    ASSERT_TRUE(waitUntil([&] { return positionHeld(client, world.home) == positionOnServer(world); }));
    settle();
    EXPECT_FALSE(client.chat->sync().isCatchUpRetryWaiting());
    EXPECT_EQ(attemptsAfter(ChatSync::kCatchUpRetryMostMs), 0) << "nothing more once it went through";

    // Refused again, then signed out while it waits: nothing more is asked.
    world.server.failWithEnvelope("/chat/message/list", 50000, "busy", 1);
    client.neighbours->onStreamAlive(StreamAlive::back);
    ASSERT_TRUE(waitUntil([&] { return client.chat->sync().isCatchUpRetryWaiting(); }));
    client.chat->doLogout();
    EXPECT_EQ(attemptsAfter(ChatSync::kCatchUpRetryMostMs), 0);
}

// No catch-up runs or waits to run (a retry may wait for its time).
bool positionSettle(ChatSync& sync) {
    return waitUntil([&] { return !sync.isCatchUpPending() && !sync.isCatchingUp(); });
}

// The client's time runs until the catch-up waiting to be tried again asked the server (and no
// further: its call waits for that time too, and a failure waits a second at least again).
void positionRetryNow(ChatServer& world, ChatSync& sync, FakeClock& clock) {
    const int before = positionListCalls(world);
    for (int ticks = 0; sync.isCatchUpRetryWaiting() && positionListCalls(world) == before &&
                        ticks <= ChatSync::kCatchUpRetryMostMs / ChatSync::kTimerIntervalMs;
         ++ticks) {
        clock.advance(ChatSync::kTimerIntervalMs);
    }
}

// The ledgers each message-list call asked for, in the order of the calls since `from`.
std::vector<std::vector<qint64>> positionCallLedgers(ChatServer& world, std::size_t from) {
    std::vector<std::vector<qint64>> calls;
    const auto requests = world.server.http().requestsTo("/api/chat/message/list");
    for (std::size_t i = from; i < requests.size(); ++i) {
        std::vector<qint64> ledgers;
        for (const Json& entry : requests[i].json().value("familyList", Json::array())) {
            ledgers.push_back(entry.value("familyId", qint64(0)));
        }
        calls.push_back(std::move(ledgers));
    }
    return calls;
}

// While the stream stays up, the server refuses one ledger's messages for good (it no longer counts
// the user as a member there, while the ledger's detail, asked again, still names the user): the
// other ledger's missed messages load at once, the refused ledger alone is tried again, and after a
// few refusals it is not tried any more. Once the server takes it again, the next catch-up recovers
// it.
TEST(ChatSyncPositionTest, ALedgerRefusedForGoodIsTriedAloneAFewTimesThenWaits) {
    FakeClock clock(QDateTime::currentDateTime());
    ChatServer world;
    const qint64 trip =
        world.server.edit([&](qbtest::ServerState& s) { return s.addLedger("旅行", "CNY", world.alice, "Alice"); });
    const auto refuseTrip = [&](bool refused) {
        world.server.edit([&](qbtest::ServerState& s) {
            for (auto& member : s.ledger(trip)->members) {
                member.deleted = refused && member.userId == world.alice;
            }
        });
    };
    QTemporaryDir dir;
    ChatClient client(world, dir.path());
    client.loadRooms();
    ASSERT_TRUE(runTask(client.chat->sync().loadRemote()).has_value());
    ChatSync& sync = client.chat->sync();
    positionPostUnheard(world, 2);
    refuseTrip(true);
    const std::size_t before = world.server.http().requestsTo("/api/chat/message/list").size();
    client.neighbours->onStreamAlive(StreamAlive::connected);
    ASSERT_TRUE(positionSettle(sync));
    EXPECT_EQ(positionHeld(client, world.home), positionOnServer(world)) << "the other ledger went on";
    for (int tries = 0; sync.isCatchUpRetryWaiting() && tries < 2 * ChatSync::kMostCatchUpRefusals; ++tries) {
        positionRetryNow(world, sync, clock);
        ASSERT_TRUE(positionSettle(sync));
    }
    // Nothing more, however long the client waits.
    clock.advance(2 * ChatSync::kCatchUpRetryMostMs);
    ASSERT_TRUE(positionSettle(sync));
    const auto calls = positionCallLedgers(world, before);
    // Both, then each alone (the refusal splits the call), then the refused one alone twice more.
    EXPECT_EQ(calls, (std::vector<std::vector<qint64>>{
                         {world.home, trip}, {world.home}, {trip}, {trip}, {trip}}));

    // The server takes the ledger again: the next connect's catch-up brings what came meanwhile.
    refuseTrip(false);
    const qint64 missed = world.server.postText(trip, world.server.read([&](qbtest::ServerState& s) {
        return s.memberIdOf(trip, world.alice);
    }), "while refused");
    client.neighbours->onStreamAlive(StreamAlive::connected);
    ASSERT_TRUE(positionSettle(sync));
    EXPECT_TRUE(client.list(trip).indexOfMsgId(missed) >= 0);
    EXPECT_FALSE(sync.isCatchUpRetryWaiting());
}

// A catch-up that does not reach the server (a gateway answers for it, more often than a refusal
// would be tried) is tried again until it goes through.
TEST(ChatSyncPositionTest, ACatchUpThatDoesNotReachTheServerIsTriedUntilItGoesThrough) {
    FakeClock clock(QDateTime::currentDateTime());
    ChatServer world;
    QTemporaryDir dir;
    ChatClient client(world, dir.path());
    client.loadRooms();
    ASSERT_TRUE(runTask(client.chat->sync().loadRemote()).has_value());
    ChatSync& sync = client.chat->sync();
    positionPostUnheard(world, 2);
    const int failures = 2 * ChatSync::kMostCatchUpRefusals;
    world.server.failWithStatus("/chat/message/list", 502, "bad gateway", failures);
    const int before = positionListCalls(world);
    client.neighbours->onStreamAlive(StreamAlive::connected);
    for (int attempt = 0; attempt < failures; ++attempt) {
        ASSERT_TRUE(positionSettle(sync));
        ASSERT_TRUE(sync.isCatchUpRetryWaiting()) << "after " << attempt + 1 << " failures";
        positionRetryNow(world, sync, clock);
    }
    ASSERT_TRUE(waitUntil([&] { return positionHeld(client, world.home) == positionOnServer(world); }));
    EXPECT_EQ(positionListCalls(world) - before, failures + 1);
    EXPECT_FALSE(sync.isCatchUpRetryWaiting());
}

}  // namespace
