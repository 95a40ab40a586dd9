// A member's life in shared ledgers, between two clients of one loopback server: Bob here, with his
// chat controller, the family controller the application gives it and his event stream; Alice, who
// manages the ledgers, in a second process of this test program. Bob leaves a ledger and is invited
// back, is removed by Alice (also while he posts, and while his application is closed), starts again
// over a ledger the server refuses, and misses Alice's messages while the server is down.

#include "tests/app/core/controller/chat/chat_peer.h"

#include "app/core/controller/chat_room_closer.h"
#include "app/core/controller/family_controller.h"
#include "app/core/network_api/family/family_api.h"
#include "app/core/model/input/chat_input_state_data.h"
#include "tests/app/utils/sse_client/sse_test_support.h"
#include "tests/server/loopback_constants.h"
#include "tests/support/fake_clock.h"

#include <QSignalSpy>

#include <algorithm>
#include <set>

using namespace chat_test;

namespace member_life {

const char* const kLifeAlicePeer = "QB_MEMBER_LIFE_PEER";
const QString kLifeBobPhone = QStringLiteral("13800000002");
const QString kLifeAlicePhone = QStringLiteral("13800000001");

// ---- Alice, in the peer process

// Alice's answers: "invite <ledger>" (Bob, into no member of the ledger), "remove <ledger> <memId>",
// "delete <ledger>" (one she manages), "text <ledger> <words>" (sent, once the server took it),
// "messages <ledger>" (guid, msgId and member of each).
Json lifeAliceAnswers(ChatClient& alice, const std::string& command) {
    const QStringList words = q(command).split(QLatin1Char(' '));
    const QString verb = words.value(0);
    const qint64 familyId = words.value(1).toLongLong();
    const auto room = alice.chat->roomData().find(familyId);
    if (verb == QLatin1String("invite")) {
        const qint64 master = room ? room->myMemberId() : 0;
        return Json{{"ok", runTask(FamilyApi().memberInvite(master, std::nullopt, kLifeBobPhone, QStringLiteral("回来吧")))
                               .status()}};
    }
    if (verb == QLatin1String("remove")) {
        return Json{{"ok", runTask(FamilyApi().memberDeleteMany({words.value(2).toLongLong()})).status()}};
    }
    if (verb == QLatin1String("delete")) {
        return Json{{"ok", runTask(FamilyApi().delete_(familyId, kLifeAlicePhone, q(qbtest::kSmsCode))).status()}};
    }
    if (verb == QLatin1String("text")) {
        auto controller = alice.chat->getChatRoomController(familyId);
        if (!controller || !runTask(controller->doSendMessage(std::nullopt, words.mid(2).join(QLatin1Char(' '))))) {
            return Json{{"ok", false}};
        }
        const QString guid = alice.list(familyId).last().guid();
        const bool sent = waitUntil([&] { return alice.statusOf(familyId, guid) == ChatSendStatus::success; }, kPeerCapMs);
        return Json{{"ok", sent}, {"guid", guid.toStdString()}};
    }
    if (verb == QLatin1String("messages")) {
        Json messages = Json::array();
        if (room) {
            for (const ChatMessageItem& message : *room->messages()) {
                messages.push_back(Json{{"guid", message.guid().toStdString()},
                                        {"msgId", message.msgId().value_or(0)},
                                        {"memId", message.creator() ? message.creator()->memberId().value_or(0) : 0}});
            }
        }
        return Json{{"ok", room != nullptr}, {"messages", std::move(messages)}};
    }
    return Json{{"ok", false}, {"unknown", command}};
}

// ---- Bob, here

// Closes a ledger's room through Bob's chat controller, as the application's closer does.
struct LifeChatCloser : ChatRoomCloser {
    ChatController* chat = nullptr;
    QList<qint64> closed;
    void closeFamily(qint64 familyId) override {
        closed << familyId;
        if (chat != nullptr) {
            chat->closeFamily(familyId);
        }
    }
};

// One run of Bob's application on his data folder: the chat controller on its event stream, and
// the family controller it asks for ledger lists and details.
struct BobRun {
    std::shared_ptr<LifeChatCloser> closer = std::make_shared<LifeChatCloser>();
    std::unique_ptr<ChatClient> client;
    std::unique_ptr<StreamWiring> stream;
    std::shared_ptr<FamilyController> families;
    std::unique_ptr<QSignalSpy> lost;

    BobRun(ChatServer& world, const QString& folder) {
        client = std::make_unique<ChatClient>(q(world.server.rootUrl()), folder, world.bob, world.bobToken);
        closer->chat = client->chat.get();
        families = std::make_shared<FamilyController>(FamilyServices{.rooms = client->roomsScope->shared(), .closer = closer});
        client->neighbours->families = families;
        lost = std::make_unique<QSignalSpy>(families.get(), &FamilyController::familyLost);
        stream = std::make_unique<StreamWiring>(*client);
    }
    ~BobRun() {
        client->chat->doLogout();
        flushEvents();
        client->neighbours->families.reset();
        lost.reset();
        families.reset();
        stream.reset();
        client.reset();
    }
    bool start() { return stream->start(*client); }
    std::shared_ptr<ChatRoom> room(qint64 familyId) const { return client->chat->roomData().find(familyId); }
    bool listed(qint64 familyId) const { return listedOnly(room(familyId)) != nullptr; }
    bool holds(qint64 familyId, const QString& guid) const {
        const auto found = room(familyId);
        return found && found->messages()->indexOfGuid(guid) >= 0;
    }
    // Bob's text in the ledger, once the server took it: its guid, or empty.
    QString send(qint64 familyId, const QString& text) {
        auto controller = client->chat->getChatRoomController(familyId);
        if (!controller || !runTask(controller->doSendMessage(std::nullopt, text))) {
            return {};
        }
        const QString guid = client->list(familyId).last().guid();
        const bool sent =
            waitUntil([&] { return client->statusOf(familyId, guid) == ChatSendStatus::success; }, kPeerCapMs);
        return sent ? guid : QString();
    }
    // Takes every invitation waiting, as the home screen's answer does, and loads again.
    int acceptInvitations() {
        const auto waiting = runTask(FamilyApi().memberInvitingMessage());
        int accepted = 0;
        if (waiting.status() && waiting.data()) {
            for (const auto& invitation : *waiting.data()) {
                accepted += runTask(FamilyApi().memberHandleInvite(invitation.inviteId(), FamilyMemberStatus::added)).status();
            }
        }
        // What the load answers is checked by what the test reads of the rooms.
        const ChatSyncResult<> loaded = runTask(client->chat->sync().loadRemote(true));
        if (!loaded) {
            ADD_FAILURE() << "the load after accepting: " << answer(loaded);
        }
        return accepted;
    }
};

// The server with a second ledger of Alice's, "旅行", which Bob has not joined.
struct LifeWorld {
    ChatServer world;
    qint64 trip = 0;

    LifeWorld() {
        world.server.edit([&](qbtest::ServerState& s) { trip = s.addLedger("旅行", "CNY", world.alice, "Alice"); });
    }
    qint64 bobMemberIn(qint64 familyId) {
        return world.server.read([&](qbtest::ServerState& s) { return s.memberIdOf(familyId, world.bob); });
    }
    std::unique_ptr<Peer> startAlice() {
        auto alice = std::make_unique<Peer>(kLifeAlicePeer,
                                            Json{{"root", world.server.rootUrl()},
                                                 {"user", world.alice},
                                                 {"token", world.aliceToken}},
                                            QStringLiteral("MemberLifePeer.Alice"));
        const auto ready = alice->next();
        if (!ready || !ready->value("ready", false)) {
            ADD_FAILURE() << "Alice did not come up: " << alice->errors().toStdString();
            return nullptr;
        }
        return alice;
    }
};

// The requests to `path` that went with `token` (one user's).
std::size_t lifeRequestsWith(ChatServer& world, const std::string& path, const std::string& token) {
    const auto requests = world.server.http().requestsTo("/api" + path);
    return std::size_t(std::count_if(requests.begin(), requests.end(),
                                     [&](const auto& request) { return request.header("token") == token; }));
}

// The server's "旅行" with Bob a member, Alice's client in its process, and Bob's started with the
// room of "旅行" open.
struct LifeTripOpen {
    LifeWorld life;
    ChatServer& world = life.world;
    std::unique_ptr<Peer> alice;
    QTemporaryDir bobDir;
    std::unique_ptr<BobRun> bob;
    std::shared_ptr<RecordingScroller> scroller = std::make_shared<RecordingScroller>();
    std::shared_ptr<ChatRoomController> open;

    // Whether all came up.
    bool start() {
        world.server.edit([&](qbtest::ServerState& s) { s.addMember(life.trip, "Bob", world.bob, 0, 2); });
        alice = life.startAlice();
        if (!alice) {
            return false;
        }
        bob = std::make_unique<BobRun>(world, bobDir.path());
        if (!bob->start()) {
            return false;
        }
        open = bob->client->chat->openFamily(life.trip, scroller);
        return open != nullptr;
    }
    ~LifeTripOpen() {
        bob.reset();
        if (alice) {
            alice->quit();
        }
    }
};

// The tests that start from that scene.
class MemberLifeTripOpenTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scene.start()); }

    LifeTripOpen scene;
    LifeWorld& life = scene.life;
    ChatServer& world = scene.world;
};

bool lifeAskOk(Peer& peer, const QString& command) {
    const auto answer = peer.ask(command.toStdString());
    EXPECT_TRUE(answer && answer->value("ok", false)) << command.toStdString() << ": "
                                                       << (answer ? answer->dump() : peer.errors().toStdString());
    return answer && answer->value("ok", false);
}

// The member Alice's list shows for the message `guid` of the ledger; 0 when she does not have it.
qint64 memberAliceSees(Peer& alice, qint64 familyId, const QString& guid) {
    qint64 memId = 0;
    QElapsedTimer timer;
    timer.start();
    while (memId == 0 && timer.elapsed() < kPeerCapMs) {
        const auto answer = alice.ask(QStringLiteral("messages %1").arg(familyId).toStdString());
        if (!answer) {
            break;
        }
        for (const Json& message : (*answer)["messages"]) {
            if (message.value("guid", std::string()) == guid.toStdString()) {
                memId = message.value("memId", qint64(0));
            }
        }
        if (memId == 0) {
            spinMs(50);
        }
    }
    return memId;
}

// Waits until Bob lists the ledgers the server has him in, then watches his tells of a ledger lost a
// while longer: a late one beyond `times` shows.
void lifeExpectToldOnly(ChatServer& world, BobRun& bob, qsizetype times) {
    const auto listMatches = [&] {
        std::set<qint64> onServer;
        world.server.read([&](qbtest::ServerState& s) {
            for (const qbtest::LedgerRecord* ledger : s.ledgersOf(world.bob)) {
                onServer.insert(ledger->familyId);
            }
        });
        std::set<qint64> listed;
        for (const auto& room : bob.families->families()) {
            listed.insert(room->familyId());
        }
        return onServer == listed;
    };
    EXPECT_TRUE(waitUntil(listMatches, kPeerCapMs)) << "Bob's list is the server's";
    EXPECT_FALSE(waitUntil([&] { return bob.lost->count() > times; }, 1500)) << "told again";
    EXPECT_EQ(bob.lost->count(), times);
}

}  // namespace member_life

using namespace member_life;

// Alice, when a test of this file starts this program as its peer.
TEST(MemberLifePeer, Alice) {
    const QByteArray text = qgetenv(kLifeAlicePeer);
    if (text.isEmpty()) {
        GTEST_SKIP() << "the second client of MemberLifeTest";
    }
    const Json config = Json::parse(text.toStdString());
    QTemporaryDir dir;
    ChatClient alice(q(config["root"].get<std::string>()), dir.path(), config["user"].get<qint64>(),
                     config["token"].get<std::string>());
    alice.neighbours->fetchesDetail = true;
    StreamWiring stream(alice);
    ASSERT_TRUE(stream.start(alice));
    peerSay(Json{{"ready", true}});
    peerServe([&](const std::string& command) { return lifeAliceAnswers(alice, command); });
    alice.chat->doLogout();
    flushEvents();
}

// Bob joins Alice's "旅行", posts, leaves with a draft written, and is invited back: the ledger
// comes back without the draft, his post goes out under the member the server made for his return
// and reaches Alice under it, and after a restart of his client every ledger loads and follows the
// stream (the detail lists his removed member first, his active one after).
TEST(MemberLifeTest, AMemberWhoLeftAndCameBackPostsUnderHisNewMemberAlsoAfterARestart) {
    LifeWorld life;
    ChatServer& world = life.world;
    QTemporaryDir bobDir;
    const std::unique_ptr<Peer> alicePeer = life.startAlice();
    ASSERT_NE(alicePeer, nullptr);
    Peer& alice = *alicePeer;
    auto bob = std::make_unique<BobRun>(world, bobDir.path());
    ASSERT_TRUE(bob->start());

    ASSERT_TRUE(lifeAskOk(alice, QStringLiteral("invite %1").arg(life.trip)));
    EXPECT_EQ(bob->acceptInvitations(), 1);
    ASSERT_TRUE(bob->listed(life.trip));
    const qint64 firstMember = life.bobMemberIn(life.trip);
    const QString before = bob->send(life.trip, QStringLiteral("我来了"));
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(memberAliceSees(alice, life.trip, before), firstMember);

    // A draft in the room, then the leave.
    const auto trip = bob->room(life.trip);
    trip->setInputStateData(defaultChatInputStateData().rebuild([](auto& b) { b.inputText() = QStringLiteral("没发的"); }));
    ASSERT_TRUE(runTask(bob->families->unfollowFamily(life.trip)));
    EXPECT_FALSE(bob->listed(life.trip));
    // A screen closing after the leave saves its text: it is not kept.
    trip->setInputStateData(defaultChatInputStateData().rebuild([](auto& b) { b.inputText() = QStringLiteral("没发的"); }));

    ASSERT_TRUE(lifeAskOk(alice, QStringLiteral("invite %1").arg(life.trip)));
    EXPECT_EQ(bob->acceptInvitations(), 1);
    ASSERT_TRUE(bob->listed(life.trip));
    const qint64 secondMember = life.bobMemberIn(life.trip);
    ASSERT_NE(secondMember, firstMember);
    EXPECT_EQ(trip->myMemberId(), secondMember);
    EXPECT_FALSE(trip->lastInputDarft().has_value()) << trip->lastInputDarft()->toStdString();
    // Nothing of the time away is missing: his leave's notice came before the notice of his return,
    // which reached him first.
    const auto serverIds = [&] {
        std::vector<qint64> ids;
        for (const Json& message : world.server.messagesOf(life.trip)) {
            ids.push_back(message.value("msgId", qint64(0)));
        }
        return ids;
    };
    const auto bobIds = [&] {
        std::vector<qint64> ids;
        for (const ChatMessageItem& message : *trip->messages()) {
            if (message.msgId()) {
                ids.push_back(*message.msgId());
            }
        }
        return ids;
    };
    EXPECT_TRUE(waitUntil([&] { return bobIds() == serverIds(); }, kPeerCapMs))
        << "Bob holds " << bobIds().size() << " of the ledger's " << serverIds().size() << " messages";

    const QString back = bob->send(life.trip, QStringLiteral("我又回来了"));
    ASSERT_FALSE(back.isEmpty()) << "the post of the member who came back went out";
    EXPECT_EQ(memberAliceSees(alice, life.trip, back), secondMember);
    EXPECT_TRUE(bob->client->toasts->texts().empty()) << bob->client->toasts->texts().front().toStdString();

    // A restart: the stored detail lists the removed member first. Every ledger loads, the stream
    // connects, and Alice's messages in both ledgers reach Bob live.
    bob.reset();
    bob = std::make_unique<BobRun>(world, bobDir.path());
    ASSERT_TRUE(bob->start()) << "the stream connected after the restart";
    EXPECT_NE(AppGlobalVarsBase::networkStatus().value(), NetworkStatus::failed);
    EXPECT_EQ(bob->room(life.trip)->myMemberId(), secondMember);
    for (const qint64 ledger : {world.home, life.trip}) {
        const auto said = alice.ask(QStringLiteral("text %1 你好").arg(ledger).toStdString());
        ASSERT_TRUE(said && said->value("ok", false));
        const QString guid = q((*said)["guid"].get<std::string>());
        EXPECT_TRUE(waitUntil([&] { return bob->holds(ledger, guid); }, kPeerCapMs)) << "ledger " << ledger;
    }
    const QString afterRestart = bob->send(life.trip, QStringLiteral("重启后"));
    EXPECT_FALSE(afterRestart.isEmpty());
    EXPECT_TRUE(bob->client->toasts->texts().empty());
    bob.reset();
    alice.quit();
}

// Bob's stored detail of "我们家" names a member the server no longer takes from him, and the ledger
// list does not load at his start: the server refuses the ledgers' messages as a whole. The other
// ledger loads all the same, the stream connects, and the refused ledger heals from its detail.
TEST(MemberLifeTest, ALedgerTheServerRefusesDoesNotStopTheOthers) {
    LifeWorld life;
    ChatServer& world = life.world;
    world.server.edit([&](qbtest::ServerState& s) { s.addMember(life.trip, "Bob", world.bob, 0, 2); });
    QTemporaryDir bobDir;
    {
        BobRun first(world, bobDir.path());
        ASSERT_TRUE(first.start());
        ASSERT_TRUE(first.listed(world.home) && first.listed(life.trip));
    }
    // Bob's member of the ledger is replaced behind his back (left and joined again elsewhere).
    const qint64 renewed = world.server.edit([&](qbtest::ServerState& s) {
        for (auto& member : s.ledger(world.home)->members) {
            if (member.userId == world.bob) {
                member.deleted = true;
            }
        }
        return s.addMember(world.home, "Bob", world.bob, 0, 2);
    });
    world.server.failWith503("/family/myfamily", 1);
    const std::unique_ptr<Peer> alicePeer = life.startAlice();
    ASSERT_NE(alicePeer, nullptr);
    Peer& alice = *alicePeer;

    BobRun bob(world, bobDir.path());
    ASSERT_TRUE(bob.start()) << "the stream connected although a ledger was refused";
    EXPECT_NE(AppGlobalVarsBase::networkStatus().value(), NetworkStatus::failed);
    const auto said = alice.ask(QStringLiteral("text %1 路上").arg(life.trip).toStdString());
    ASSERT_TRUE(said && said->value("ok", false));
    EXPECT_TRUE(waitUntil([&] { return bob.holds(life.trip, q((*said)["guid"].get<std::string>())); }, kPeerCapMs));
    // The refused ledger's detail came again: his member of now, and its events follow.
    EXPECT_TRUE(waitUntil([&] { return bob.room(world.home)->myMemberId() == renewed; }, kPeerCapMs));
    const auto home = alice.ask(QStringLiteral("text %1 家里").arg(world.home).toStdString());
    ASSERT_TRUE(home && home->value("ok", false));
    EXPECT_TRUE(waitUntil([&] { return bob.holds(world.home, q((*home)["guid"].get<std::string>())); }, kPeerCapMs));
    EXPECT_FALSE(bob.send(world.home, QStringLiteral("好了")).isEmpty());
    EXPECT_EQ(bob.lost->count(), 0);
    alice.quit();
}

// Bob left "我们家" and came back behind his client's back: it still holds his old member. His next
// post goes out under it and is refused for that member; the ledger's detail comes again and the post
// goes once more under his member of now, with its guid and in its place before his next post. The
// server holds each once, nothing is told, and nothing waits for him.
TEST(MemberLifeTest, APostUnderAMemberReplacedMeanwhileGoesAgainOnceUnderTheMemberOfNow) {
    LifeWorld life;
    ChatServer& world = life.world;
    QTemporaryDir bobDir;
    BobRun bob(world, bobDir.path());
    ASSERT_TRUE(bob.start());
    const qint64 old = bob.room(world.home)->myMemberId();
    ASSERT_EQ(old, life.bobMemberIn(world.home));
    const qint64 renewed = world.server.edit([&](qbtest::ServerState& s) {
        for (auto& member : s.ledger(world.home)->members) {
            if (member.userId == world.bob) {
                member.deleted = true;
            }
        }
        return s.addMember(world.home, "Bob", world.bob, 0, 2);
    });
    ASSERT_NE(renewed, old);
    ASSERT_EQ(bob.room(world.home)->myMemberId(), old) << "the client still holds the old member";
    world.server.http().clearRequests();

    auto home = bob.client->chat->getChatRoomController(world.home);
    ASSERT_NE(home, nullptr);
    SendFailures told(*home);
    ASSERT_TRUE(runTask(home->doSendMessage(std::nullopt, QStringLiteral("第一条"))));
    const QString first = bob.client->list(world.home).last().guid();
    ASSERT_TRUE(runTask(home->doSendMessage(std::nullopt, QStringLiteral("第二条"))));
    const QString second = bob.client->list(world.home).last().guid();
    ASSERT_NE(first, second);
    for (const QString& guid : {first, second}) {
        EXPECT_TRUE(waitUntil([&] { return bob.client->statusOf(world.home, guid) == ChatSendStatus::success; },
                              kPeerCapMs))
            << guid.toStdString() << " ends " << int(bob.client->statusOf(world.home, guid).value_or(ChatSendStatus::error));
    }

    // The first went out under the old member, was refused, and went once more under the new one.
    std::vector<qint64> firstSentAs;
    for (const auto& request : world.server.http().requestsTo("/api/chat/message/send")) {
        const Json body = request.json();
        if (body.is_object() && body.value("guid", std::string()) == first.toStdString()) {
            firstSentAs.push_back(body.value("memId", qint64(0)));
        }
    }
    EXPECT_EQ(firstSentAs, (std::vector<qint64>{old, renewed}));
    EXPECT_EQ(bob.room(world.home)->myMemberId(), renewed);

    // The server holds each once, under the new member, in the order they were written.
    std::vector<std::pair<std::string, qint64>> held;
    for (const Json& message : world.server.messagesOf(world.home)) {
        const std::string guid = message.value("guid", std::string());
        if (guid == first.toStdString() || guid == second.toStdString()) {
            held.emplace_back(guid, message.value("memId", qint64(0)));
        }
    }
    const std::vector<std::pair<std::string, qint64>> expected{{first.toStdString(), renewed},
                                                               {second.toStdString(), renewed}};
    EXPECT_EQ(held, expected);
    for (const QString& guid : {first, second}) {
        const qsizetype index = bob.client->list(world.home).indexOfGuid(guid);
        ASSERT_GE(index, 0);
        const ChatMessageItem& message = bob.client->list(world.home)[index];
        EXPECT_EQ(message.creator() ? message.creator()->memberId().value_or(0) : 0, renewed);
        EXPECT_FALSE(message.sendRefusal().has_value()) << message.sendRefusal()->toStdString();
    }
    EXPECT_TRUE(told.failures.empty()) << "a refusal the client healed itself is not told";
    EXPECT_TRUE(bob.client->toasts->texts().empty()) << bob.client->toasts->texts().front().toStdString();
    EXPECT_EQ(bob.lost->count(), 0);
}

// Alice removes Bob from "旅行" while he has it open: his client hears of it at once, the ledger
// leaves his list and its room closes, and he is told once, by the ledger's name. Removed without a
// word (the server told nobody), his next post there is refused: the ledger closes the same way
// instead of the raw refusal and a post resent for ever.
TEST_F(MemberLifeTripOpenTest, AMemberRemovedByTheManagerIsToldOnceAndTheLedgerCloses) {
    Peer& alice = *scene.alice;
    BobRun& bob = *scene.bob;

    ASSERT_TRUE(lifeAskOk(alice, QStringLiteral("remove %1 %2").arg(life.trip).arg(life.bobMemberIn(life.trip))));
    ASSERT_TRUE(waitUntil([&] { return !bob.listed(life.trip) && bob.lost->count() > 0; }, kPeerCapMs));
    lifeExpectToldOnly(world, bob, 1);
    ASSERT_EQ(bob.lost->count(), 1);
    EXPECT_EQ(bob.lost->at(0).at(0).toLongLong(), life.trip);
    EXPECT_EQ(bob.lost->at(0).at(1).toString(), QStringLiteral("旅行"));
    EXPECT_TRUE(bob.closer->closed.contains(life.trip));
    EXPECT_FALSE(scene.open->isOpen());
    EXPECT_TRUE(bob.listed(world.home));

    // Removed from "我们家" with no notice: the post is refused and the ledger closes.
    world.server.edit([&](qbtest::ServerState& s) {
        for (auto& member : s.ledger(world.home)->members) {
            if (member.userId == world.bob) {
                member.deleted = true;
            }
        }
    });
    auto home = bob.client->chat->getChatRoomController(world.home);
    ASSERT_NE(home, nullptr);
    SendFailures told(*home);
    ASSERT_TRUE(runTask(home->doSendMessage(std::nullopt, QStringLiteral("还在吗"))));
    ASSERT_TRUE(waitUntil([&] { return !bob.listed(world.home) && bob.lost->count() == 2; }, kPeerCapMs));
    lifeExpectToldOnly(world, bob, 2);
    EXPECT_EQ(bob.lost->at(1).at(1).toString(), QStringLiteral("我们家"));
    EXPECT_TRUE(told.failures.empty()) << "the raw refusal is not told to the room";
    alice.quit();
}

// Removed, invited back and removed again in one run: his return reaches him first by the ledger's
// detail (the notice of his joining has it fetched before any list), and the second removal is told
// as the first was: the ledger leaves his list again and he hears of it by name.
TEST_F(MemberLifeTripOpenTest, AMemberRemovedAgainAfterComingBackIsToldAgain) {
    Peer& alice = *scene.alice;
    BobRun& bob = *scene.bob;

    ASSERT_TRUE(lifeAskOk(alice, QStringLiteral("remove %1 %2").arg(life.trip).arg(life.bobMemberIn(life.trip))));
    ASSERT_TRUE(waitUntil([&] { return !bob.listed(life.trip) && bob.lost->count() == 1; }, kPeerCapMs));

    ASSERT_TRUE(lifeAskOk(alice, QStringLiteral("invite %1").arg(life.trip)));
    const auto waiting = runTask(FamilyApi().memberInvitingMessage());
    ASSERT_TRUE(waiting.status() && waiting.data() && waiting.data()->size() == 1);
    ASSERT_TRUE(runTask(FamilyApi().memberHandleInvite(waiting.data()->at(0).inviteId(), FamilyMemberStatus::added))
                    .status());
    // The ledger's detail, as the notice of his return has it fetched, then the list.
    ASSERT_TRUE(runTask(bob.families->updateFamilyDetailAsync(life.trip, true)));
    ASSERT_TRUE(bob.listed(life.trip));
    ASSERT_TRUE(runTask(bob.client->chat->sync().loadRemote(true)));

    ASSERT_TRUE(lifeAskOk(alice, QStringLiteral("remove %1 %2").arg(life.trip).arg(life.bobMemberIn(life.trip))));
    EXPECT_TRUE(waitUntil([&] { return !bob.listed(life.trip) && bob.lost->count() == 2; }, kPeerCapMs))
        << "told " << bob.lost->count() << " time(s); listed: " << bob.listed(life.trip);
    lifeExpectToldOnly(world, bob, 2);
    ASSERT_EQ(bob.lost->count(), 2);
    EXPECT_EQ(bob.lost->at(1).at(1).toString(), QStringLiteral("旅行"));
    alice.quit();
}

// Alice removes Bob from "旅行" while he posts there: the server's notice and the refusal of his post
// each reload the ledger's detail, and both answers say it is gone (held a second, so that both are
// asked before either comes; the list after the first is held longer than the time between them).
// He is told once, his room closes once, the window goes home once and the list loads once.
TEST_F(MemberLifeTripOpenTest, ARemovalRacingAPostIsToldOnce) {
    Peer& alice = *scene.alice;
    BobRun& bob = *scene.bob;
    QSignalSpy gone(bob.families.get(), &FamilyController::familyGone);
    const qint64 bobMember = life.bobMemberIn(life.trip);
    world.server.delayAnswers("/family/detail", std::chrono::milliseconds(1000));
    world.server.delayAnswers("/family/myfamily", std::chrono::milliseconds(1500));
    world.server.http().clearRequests();

    ASSERT_TRUE(lifeAskOk(alice, QStringLiteral("remove %1 %2").arg(life.trip).arg(bobMember)));
    ASSERT_TRUE(runTask(scene.open->doSendMessage(std::nullopt, QStringLiteral("还在吗"))));
    ASSERT_TRUE(waitUntil([&] { return lifeRequestsWith(world, "/family/detail", world.bobToken) >= 2; }, kPeerCapMs));
    ASSERT_TRUE(waitUntil([&] { return !bob.listed(life.trip) && bob.lost->count() > 0; }, kPeerCapMs));
    // Both details answered (the later one is held a second), then a quiet while: it tells
    // nothing more.
    lifeExpectToldOnly(world, bob, 1);
    EXPECT_EQ(gone.count(), 1);
    EXPECT_EQ(bob.closer->closed.count(life.trip), 1);
    EXPECT_EQ(lifeRequestsWith(world, "/family/myfamily", world.bobToken), 1u);
    EXPECT_TRUE(bob.listed(world.home));
    world.server.clearFailures();
    alice.quit();
}

// While Bob's application is closed, Alice removes him from "旅行" and deletes "俱乐部" (the server
// tells a deletion as it tells a removal: the ledger is no longer listed, its detail refused); "散步"
// he left himself before it closed. At his next start he is told once of each ledger lost, by its
// name; the one he left is no news, and the start after that tells nothing.
TEST(MemberLifeTest, LedgersLostWhileTheApplicationWasClosedAreToldAtTheNextStart) {
    LifeWorld life;
    ChatServer& world = life.world;
    qint64 club = 0;
    qint64 walk = 0;
    world.server.edit([&](qbtest::ServerState& s) {
        s.addMember(life.trip, "Bob", world.bob, 0, 2);
        club = s.addLedger("俱乐部", "CNY", world.alice, "Alice");
        s.addMember(club, "Bob", world.bob, 0, 2);
        walk = s.addLedger("散步", "CNY", world.alice, "Alice");
        s.addMember(walk, "Bob", world.bob, 0, 2);
    });
    const std::unique_ptr<Peer> alicePeer = life.startAlice();
    ASSERT_NE(alicePeer, nullptr);
    Peer& alice = *alicePeer;
    QTemporaryDir bobDir;
    {
        BobRun first(world, bobDir.path());
        ASSERT_TRUE(first.start());
        ASSERT_TRUE(first.listed(life.trip) && first.listed(club) && first.listed(walk));
        ASSERT_TRUE(runTask(first.families->unfollowFamily(walk)));
        EXPECT_EQ(first.lost->count(), 0);
    }
    ASSERT_TRUE(lifeAskOk(alice, QStringLiteral("remove %1 %2").arg(life.trip).arg(life.bobMemberIn(life.trip))));
    ASSERT_TRUE(lifeAskOk(alice, QStringLiteral("delete %1").arg(club)));

    auto bob = std::make_unique<BobRun>(world, bobDir.path());
    ASSERT_TRUE(bob->start());
    QStringList told;
    for (const QList<QVariant>& signal : *bob->lost) {
        told << signal.at(1).toString();
    }
    told.sort();
    EXPECT_EQ(told, (QStringList{QStringLiteral("俱乐部"), QStringLiteral("旅行")}));
    EXPECT_FALSE(bob->listed(life.trip) || bob->listed(club) || bob->listed(walk));
    EXPECT_TRUE(bob->listed(world.home));

    bob.reset();
    bob = std::make_unique<BobRun>(world, bobDir.path());
    ASSERT_TRUE(bob->start());
    EXPECT_EQ(bob->lost->count(), 0);
    bob.reset();
    alice.quit();
}

// The server goes down and comes back; Alice posts two texts before Bob's stream is back. When it
// connects again, what it missed loads: both texts in Alice's order, the room's last message and
// totals.
TEST(MemberLifeTest, MessagesMissedWhileTheStreamWasDownLoadWhenItComesBack) {
    LifeWorld life;
    ChatServer& world = life.world;
    const std::unique_ptr<Peer> alicePeer = life.startAlice();
    ASSERT_NE(alicePeer, nullptr);
    Peer& alice = *alicePeer;
    QTemporaryDir bobDir;
    FakeClock clock(QDateTime::currentDateTime());
    BobRun bob(world, bobDir.path());
    ASSERT_TRUE(bob.start());
    SSEConnectionController& sse = *bob.stream->sse;
    const qint64 connects = sse.totalConnectCount();

    const int port = world.server.port();
    world.server.stop();
    ASSERT_TRUE(sse_test::settleNetwork(kPeerCapMs));
    ASSERT_TRUE(world.server.start(port));
    QStringList written;
    for (const QString& text : {QStringLiteral("第一条"), QStringLiteral("第二条")}) {
        const auto said = alice.ask(QStringLiteral("text %1 %2").arg(world.home).arg(text).toStdString());
        ASSERT_TRUE(said && said->value("ok", false)) << alice.errors().toStdString();
        written << q((*said)["guid"].get<std::string>());
    }
    // Whether Bob holds them yet is not asked: on a loaded machine his stream's end may not have been
    // seen before the server was back, or a call of his own may find it back and load them first.

    // The supervisor's own reconnect, by the chat's timer: the silence after its next ping.
    const QDateTime from = clock.now();
    while (!(streamConnected(sse) && sse.totalConnectCount() > connects) && from.secsTo(clock.now()) < 400) {
        ASSERT_TRUE(sse_test::settleNetwork(kPeerCapMs));
        clock.advance(500);
        flushEvents();
    }
    ASSERT_TRUE(streamConnected(sse));
    ASSERT_TRUE(waitUntil([&] { return bob.holds(world.home, written.back()); }, kPeerCapMs))
        << "what the stream missed was loaded";
    const ChatMessageList& list = *bob.room(world.home)->messages();
    EXPECT_LT(list.indexOfGuid(written.front()), list.indexOfGuid(written.back()));
    EXPECT_EQ(bob.room(world.home)->lastMessage()->guid(), written.back());
    alice.quit();
}
