// Members joining and leaving a shared ledger on the loopback server, seen by the other members'
// clients: Alice here, with her chat controller and event stream (her ledgers' details fetched as
// the family controller fetches them), Bob in a second process of this test program, answering
// commands on his standard input with one JSON line each.

#include "tests/app/core/controller/chat/chat_peer.h"

#include "app/core/network_api/family/family_api.h"
#include "tests/server/loopback_constants.h"

using namespace chat_test;

namespace members_test {

const char* const kMemberPeerVariable = "QB_CHAT_MEMBER_PEER";
const QString kBobPhone = QStringLiteral("13800000002");

// ---- Bob's side

// Sends a message of Bob's in the ledger and waits for the server to take it: its guid, or why not.
Json bobSends(ChatClient& client, qint64 familyId, std::optional<ChatMessageChargeItem> charge, const QString& text) {
    auto room = client.chat->getChatRoomController(familyId);
    if (!room) {
        return Json{{"error", "no room"}};
    }
    if (!runTask(room->doSendMessage(std::move(charge), text))) {
        return Json{{"error", "refused"}};
    }
    const QString guid = client.list(familyId)[client.list(familyId).length() - 1].guid();
    if (!waitUntil([&] { return client.statusOf(familyId, guid) == ChatSendStatus::success; }, kPeerCapMs)) {
        return Json{{"error", "not sent"}};
    }
    return Json{{"guid", guid.toStdString()}};
}

// "accept": takes every invitation waiting and loads the ledgers; "text <ledger>", "charge
// <ledger>": a message of Bob's; "leave <ledger>".
Json bobAnswers(ChatClient& client, const std::string& command) {
    const auto space = command.find(' ');
    const std::string verb = command.substr(0, space);
    const qint64 familyId = space == std::string::npos ? 0 : std::stoll(command.substr(space + 1));
    if (verb == "accept") {
        const auto waiting = runTask(FamilyApi().memberInvitingMessage());
        int accepted = 0;
        if (waiting.status() && waiting.data()) {
            for (const auto& invitation : *waiting.data()) {
                accepted += runTask(FamilyApi().memberHandleInvite(invitation.inviteId(), FamilyMemberStatus::added))
                                    .status()
                                ? 1
                                : 0;
            }
        }
        const auto loaded = runTask(client.chat->sync().loadRemote(true));
        Json rooms = Json::array();
        for (const auto& room : client.chat->rooms()) {
            rooms.push_back(room->familyId());
        }
        return Json{{"accepted", accepted}, {"loaded", answer(loaded)}, {"rooms", rooms}};
    }
    if (verb == "text") {
        return bobSends(client, familyId, std::nullopt, QStringLiteral("Hi alice"));
    }
    if (verb == "charge") {
        return bobSends(client, familyId, testCharge(1500), QStringLiteral("午饭15"));
    }
    if (verb == "leave") {
        return Json{{"left", runTask(FamilyApi().memberLeave(familyId)).status()}};
    }
    return Json{{"unknown", command}};
}

// ---- Alice's side

// The ledger's active member standing for the user, in Alice's cached detail.
std::optional<ChatMember> listedMember(ChatClient& client, qint64 familyId, qint64 memId) {
    const auto room = client.chat->roomData().find(familyId);
    return room ? room->getChatMember(memId) : std::nullopt;
}

struct MembersWorld {
    ChatServer world;
    qint64 trip = 0;  // Alice's ledger, Bob not in it yet
    qint64 tripAlice = 0;
    qint64 bobsBook = 0;  // Bob's own ledger, Alice not in it yet
    QString bobsBookName = QStringLiteral("Bob的账本");

    MembersWorld() {
        world.server.edit([&](qbtest::ServerState& s) {
            trip = s.addLedger("旅行", "CNY", world.alice, "Alice");
            tripAlice = s.memberIdOf(trip, world.alice);
            bobsBook = s.addLedger(bobsBookName.toStdString(), "CNY", world.bob, "Bob");
            s.addCharge(bobsBook, s.memberIdOf(bobsBook, world.bob), qbtest::ChargeSeed::of(2, 4250, "expense_food"));
        });
    }
};

// Alice signed in with her event stream, her ledgers' details fetched as the family controller
// fetches them.
class ChatMembersTest : public ::testing::Test {
protected:
    void SetUp() override {
        alice.neighbours->fetchesDetail = true;
        ASSERT_TRUE(stream.start(alice));
    }
    void TearDown() override { alice.chat->doLogout(); }

    MembersWorld members;
    ChatServer& world = members.world;
    QTemporaryDir aliceDir;
    ChatClient alice{world, aliceDir.path()};
    StreamWiring stream{alice};
};

}  // namespace members_test

using namespace members_test;

// Bob, when a test of this file starts this program as its peer.
TEST(ChatMemberPeer, Run) {
    const QByteArray text = qgetenv(kMemberPeerVariable);
    if (text.isEmpty()) {
        GTEST_SKIP() << "the second client of ChatMembersTest";
    }
    const Json config = Json::parse(text.toStdString());
    QTemporaryDir dir;
    ChatClient client(q(config["root"].get<std::string>()), dir.path(), config["user"].get<qint64>(),
                      config["token"].get<std::string>());
    StreamWiring stream(client);
    ASSERT_TRUE(stream.start(client));
    peerSay(Json{{"ready", true}});
    peerServe([&](const std::string& command) { return bobAnswers(client, command); });
    client.chat->doLogout();
    flushEvents();
}

// Alice invites Bob to her ledger; he accepts and posts a text and a charge. Alice's client reloads
// the ledger's detail when he joins and takes every message of his, under his name, telling her
// nothing; when he leaves, the detail no longer lists him.
TEST_F(ChatMembersTest, AMemberWhoJoinedByInvitationIsListedAndNoneOfHisMessagesIsDropped) {
    ASSERT_NE(listedOnly(alice.chat->roomData().find(members.trip)), nullptr);

    Peer bob(kMemberPeerVariable,
             Json{{"root", world.server.rootUrl()}, {"user", world.bob}, {"token", world.bobToken}},
             QStringLiteral("ChatMemberPeer.Run"));
    const auto ready = bob.next();
    ASSERT_TRUE(ready && ready->value("ready", false)) << bob.errors().toStdString();

    ASSERT_TRUE(runTask(FamilyApi().memberInvite(members.tripAlice, std::nullopt, kBobPhone, QStringLiteral("来记账")))
                    .status());
    const auto accepted = bob.ask("accept");
    ASSERT_TRUE(accepted && accepted->value("accepted", 0) == 1) << (accepted ? accepted->dump() : bob.errors().toStdString());
    const qint64 bobMember = world.server.read([&](qbtest::ServerState& s) { return s.memberIdOf(members.trip, world.bob); });
    ASSERT_GT(bobMember, 0);

    // The ledger-changed notice reloads the detail: Bob is listed, and the notice is his, by name.
    ASSERT_TRUE(waitUntil([&] { return listedMember(alice, members.trip, bobMember).has_value(); }, kPeerCapMs))
        << "the ledger's detail lists the new member";
    EXPECT_EQ(alice.chat->roomData().find(members.trip)->members().size(), 2);
    ASSERT_TRUE(waitUntil([&] { return !alice.chat->eventHandler().holdsEvents(); }, kPeerCapMs));
    flushEvents();
    std::optional<ChatMessageItem> notice;
    for (const ChatMessageItem& message : alice.list(members.trip)) {
        if (message.messageType() == ChatMessageType::statusFamilyChanged) {
            notice = message;
        }
    }
    ASSERT_TRUE(notice && notice->creator());
    EXPECT_EQ(notice->creator()->name(), std::optional<QString>(QStringLiteral("Bob")));

    // Bob's text and charge reach Alice's room under his name.
    const auto textSent = bob.ask(QStringLiteral("text %1").arg(members.trip).toStdString());
    const auto chargeSent = bob.ask(QStringLiteral("charge %1").arg(members.trip).toStdString());
    ASSERT_TRUE(textSent && textSent->contains("guid")) << (textSent ? textSent->dump() : bob.errors().toStdString());
    ASSERT_TRUE(chargeSent && chargeSent->contains("guid")) << (chargeSent ? chargeSent->dump() : "");
    for (const Json* sent : {&*textSent, &*chargeSent}) {
        const QString guid = q((*sent)["guid"].get<std::string>());
        SCOPED_TRACE(guid.toStdString());
        ASSERT_TRUE(waitUntil([&] { return alice.message(members.trip, guid).has_value(); }, kPeerCapMs))
            << "Bob's message reached Alice's room";
        const auto message = alice.message(members.trip, guid);
        ASSERT_TRUE(message->creator());
        EXPECT_EQ(message->creator()->memberId(), std::optional<qint64>(bobMember));
        EXPECT_EQ(message->creator()->name(), std::optional<QString>(QStringLiteral("Bob")));
        EXPECT_FALSE(message->isSender().value_or(false));
    }
    EXPECT_EQ(alice.chat->roomData().find(members.trip)->newMsgCount(), 2);
    EXPECT_TRUE(alice.toasts->texts().empty()) << alice.toasts->texts().front().toStdString();

    // Bob leaves: Alice's detail follows.
    const auto left = bob.ask(QStringLiteral("leave %1").arg(members.trip).toStdString());
    ASSERT_TRUE(left && left->value("left", false));
    EXPECT_TRUE(waitUntil([&] { return !listedMember(alice, members.trip, bobMember).has_value(); }, kPeerCapMs))
        << "the ledger's detail no longer lists the member who left";
    bob.quit();
}

// Alice joins Bob's ledger by application. The pushed notice of a ledger she does not have yet
// brings it: the ledger list again, the ledger's room, its newest messages and totals, before she
// opens it. Without the notice (the stream off), the ledger list she reloads herself does the same.
TEST_F(ChatMembersTest, ALedgerJoinedByApplicationComesWithItsMessagesAndTotals) {
    ASSERT_EQ(listedOnly(alice.chat->roomData().find(members.bobsBook)), nullptr);

    const auto whole = [&](qint64 familyId) {
        const auto room = alice.chat->roomData().find(familyId);
        return room != nullptr && room->lastMessage().has_value() && room->statistics().has_value() &&
               !alice.list(familyId).isEmpty();
    };
    ASSERT_TRUE(runTask(FamilyApi().memberApply(q(world.server.read([&](qbtest::ServerState& s) {
                                                    return s.user(world.bob)->phone;
                                                })),
                                                QString::fromLatin1(qbtest::kSmsCode), members.bobsBookName,
                                                QStringLiteral("Alice")))
                    .status());
    EXPECT_TRUE(waitUntil([&] { return whole(members.bobsBook); }, kPeerCapMs))
        << "the card of the joined ledger shows its last message and totals";
    const auto room = alice.chat->roomData().find(members.bobsBook);
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(alice.toasts->texts().empty());

    // Another ledger of Bob's, joined while Alice hears no pushed event: her own list reload.
    const QString second = QStringLiteral("Bob的第二本");
    const qint64 secondBook = world.server.edit([&](qbtest::ServerState& s) {
        const qint64 id = s.addLedger(second.toStdString(), "CNY", world.bob, "Bob");
        s.addCharge(id, s.memberIdOf(id, world.bob), qbtest::ChargeSeed::of(2, 990, "expense_food"));
        return id;
    });
    world.server.setStreamSilence(true);
    ASSERT_TRUE(runTask(FamilyApi().memberApply(q(world.server.read([&](qbtest::ServerState& s) {
                                                    return s.user(world.bob)->phone;
                                                })),
                                                QString::fromLatin1(qbtest::kSmsCode), second, QStringLiteral("Alice")))
                    .status());
    ASSERT_TRUE(runTask(alice.neighbours->loadRemoteFamilies(true)));
    EXPECT_TRUE(waitUntil([&] { return whole(secondBook); }, kPeerCapMs));
    world.server.setStreamSilence(false);
}

// A ledger Alice left and joined again in the same run asks for its older pages again (they may
// have changed while she was away), through a room controller of the new membership.
TEST_F(ChatMembersTest, ALedgerLeftAndJoinedAgainLoadsItsOlderPagesAgain) {
    world.server.edit([&](qbtest::ServerState& s) {
        for (int i = 0; i < 25; ++i) {
            s.addText(world.home, world.bobMember, "msg " + std::to_string(i),
                      QDateTime::currentDateTimeUtc().addSecs(i - 25));
        }
    });
    const auto room = alice.chat->roomData().find(world.home);
    ASSERT_NE(room, nullptr);
    auto controller = alice.chat->getChatRoomController(world.home);
    ASSERT_TRUE(runTask(controller->loadNewestPage()));
    for (int pages = 0; !room->reachedFirstPage && pages < 10; ++pages) {
        ASSERT_TRUE(runTask(controller->loadPrePage()));
    }
    ASSERT_TRUE(room->reachedFirstPage);

    // Left (the server agreed), then joined again: the ledger's detail brings it back.
    alice.chat->roomData().unfollowFamily(world.home);
    const auto detail = runTask(FamilyApi().detail(world.home));
    ASSERT_TRUE(detail.status() && detail.data());
    alice.chat->roomData().updateFamilyDetail(*detail.data());
    ASSERT_EQ(alice.chat->roomData().find(world.home), room);
    EXPECT_FALSE(room->reachedFirstPage);
    // The room's one controller stays; the member of the earlier membership is taken anew.
    EXPECT_EQ(alice.chat->getChatRoomController(world.home), controller);
    // Its newest page loads at once, as for any ledger joined; older pages are asked for again.
    ASSERT_TRUE(waitUntil([&] { return room->remoteLoadCount > 0; }));
    const auto asked = [&] { return world.server.http().requestsTo("/api/chat/message/list").size(); };
    const std::size_t before = asked();
    EXPECT_TRUE(runTask(alice.chat->getChatRoomController(world.home)->loadPrePage()).has_value());
    EXPECT_EQ(asked(), before + 1);
}
