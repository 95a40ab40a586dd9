// The sync position against the loopback server, where it must hold what a user meets: a room that
// holds pushed messages but never had a complete answer, a catch-up more than one answer behind, an
// answer whose newest entry the client does not keep, and a catch-up the server refused while the
// stream stays up.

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
// closed). The catch-up, or the next start, asks from what the room holds: every message comes, none
// of the thirty is skipped for the newest page.
TEST(ChatSyncPositionTest, ARoomWithoutACompleteAnswerAsksFromWhatItHolds) {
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
// arrived meanwhile: it does not move the position over the hole between them.
TEST(ChatSyncPositionTest, TheNewestPageMovesThePositionOnlyOverWhatItBrought) {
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
    ASSERT_TRUE(runTask(client.chat->sync().loadAllRoomsMessages(recent)));
    EXPECT_LT(list.syncedUpTo(), late.front()) << "the ten between are not counted as loaded";
    ASSERT_TRUE(runTask(client.chat->sync().loadAllRoomsMessages()));
    EXPECT_EQ(positionHeld(client, world.home), positionOnServer(world));
    EXPECT_EQ(list.syncedUpTo(), late.back());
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

}  // namespace
