// Two members of one ledger on the loopback server, each a client of their own: Alice in a second
// process of this test program sends, edits, deletes and recalls charges, one of them after a send
// that the server did not take and that went out when it answered again; Bob here has the ledger's
// room, the home list and two statistics screens open (the list, and the settlement). After each of
// Alice's steps every total Bob sees is the server's, cent for cent: the room's bar, the home card
// and the statistics header. The statistics' rows and settlement are the screen's own: charges entered
// elsewhere do not reload them (the statistics tests hold that they stay put).

#include "tests/support/registry_context.h"
#include "app/core/controller/chat_send_queue.h"
#include "app/core/controller/family_controller.h"
#include "app/core/room/chat_room.h"
#include "app/page/chat_room/chat_message_list_view.h"
#include "app/page/chat_room/chat_room_page.h"
#include "app/page/chat_room/chat_statistics_bar.h"
#include "app/page/chat_statistics/aa_share/chat_room_statistics_aa_share.h"
#include "app/page/chat_statistics/controller/charge_overview_controller.h"
#include "app/page/chat_statistics/screen/chatroom_statistics_page.h"
#include "app/page/chat_statistics/screen/statistics_header.h"
#include "app/page/home/home_ledger_card.h"
#include "app/page/home/room_home_state.h"
#include "app/page/home/tab_home_page.h"
#include "app/page/widgets/statistics_row_layout.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/app/core/controller/chat/chat_peer.h"
#include "tests/app/page/chat_room/chat_room_fixture.h"
#include "tests/server/charge_overview.h"

#include <QTemporaryDir>

using namespace chat_test;

namespace {

const char* const kFollowPeer = "QB_ROOM_FOLLOW_PEER";

// The amount in a shown money text ("¥ 1,234.50", "1,234.50"); none without digits.
std::optional<Money> followShownMoney(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-')) {
            digits += c;
        }
    }
    if (digits.isEmpty() || digits == QStringLiteral("-")) {
        return std::nullopt;
    }
    const std::string plain = digits.toStdString();
    return Money::parse(std::string_view(plain));
}

QString followCents(const std::optional<Money>& money) {
    return money ? money->toFixed(2) : QStringLiteral("none");
}

// ---- Alice

// Alice's answers: "send <cents>", "fail <cents>" (a send the server does not take), "ping",
// "range <index>" (the ledger's statistics range),
// "sent <guid>" (waits until it went out), "edit <guid> <cents>", "delete <guid>", "recall <guid>".
Json followAliceAnswer(ChatClient& alice, StreamWiring& stream, ChatRoomController& room, qint64 home,
                       const std::string& command) {
    const QStringList words = q(command).split(QLatin1Char(' '));
    const QString verb = words.value(0);
    const auto settledAs = [&](const QString& guid, ChatSendStatus status) {
        return waitUntil(
            [&] {
                return alice.statusOf(home, guid) == status && !alice.chat->sendQueue().sendingGuids().contains(guid);
            },
            kPeerCapMs);
    };
    if (verb == QLatin1String("send") || verb == QLatin1String("fail")) {
        if (!runTask(room.doSendMessage(testCharge(words.value(1).toLongLong()), QStringLiteral("早餐")))) {
            return Json{{"ok", false}};
        }
        const QString guid = alice.list(home).last().guid();
        const bool settled =
            settledAs(guid, verb == QLatin1String("send") ? ChatSendStatus::success : ChatSendStatus::error);
        return Json{{"ok", settled}, {"guid", guid.toStdString()}};
    }
    if (verb == QLatin1String("ping")) {
        runTask(stream.sse->ping());
        return Json{{"ok", true}};
    }
    if (verb == QLatin1String("range")) {
        FamilyUpdateFields fields;
        fields.statisticsRangeType = StatisticsRangeType(words.value(1).toInt());
        return Json{{"ok", runTask(FamilyApi().updateFamily(home, fields)).status()}};
    }
    const QString guid = words.value(1);
    const auto message = alice.message(home, guid);
    if (!message) {
        return Json{{"ok", false}, {"error", "no message " + guid.toStdString()}};
    }
    if (verb == QLatin1String("sent")) {
        return Json{{"ok", settledAs(guid, ChatSendStatus::success)}};
    }
    if (verb == QLatin1String("edit")) {
        const Money money = Money::fromUnits(words.value(2).toLongLong(), 2);
        EXPECT_TRUE(runTask(alice.chat->sendQueue().queueUpdateCharge(testCharge(words.value(2).toLongLong()), QStringLiteral("改"), *message)));
        const bool done = waitUntil(
            [&] {
                const auto now = alice.message(home, guid);
                return now && now->sendStatus() == ChatSendStatus::success && now->chargeItem() &&
                       now->chargeItem()->chargeMoney() == money &&
                       !alice.chat->sendQueue().sendingGuids().contains(guid);
            },
            kPeerCapMs);
        return Json{{"ok", done}};
    }
    if (verb == QLatin1String("delete")) {
        const auto removed = runTask(room.doDelete({*message}));
        return Json{{"ok", removed.has_value()}};
    }
    if (verb == QLatin1String("recall")) {
        const auto recalled = runTask(room.doRecall(*message));
        return Json{{"ok", recalled.has_value()}};
    }
    return Json{{"ok", false}, {"error", "unknown command " + command}};
}

// ---- Bob

// Bob's signed-in application: his chat controller on his own event stream, the family controller,
// and the screens that show the ledger's totals.
struct FollowBob {
    explicit FollowBob(ChatServer& world)
        : world(world),
          client(q(world.server.rootUrl()), dir.path(), world.bob, world.bobToken),
          stream(client),
          chatScope(unowned(client.chat.get())),
          familiesScope(families) {
        // The chat asks the family controller for ledger details, as in the application.
        client.neighbours->families = families;
        EXPECT_TRUE(runTask(families->init(world.bob)));
        EXPECT_TRUE(runTask(families->loadRemoteFamilies(true)));
        EXPECT_TRUE(stream.start(client));
        // The list tab is the saved one; the second screen shows the settlement.
        client.chat->roomData().find(world.home)->setStatisticsTabIndex(0);
        room = std::make_unique<ChatRoomPage>(registryContext(), world.home);
        room->resize(480, 800);
        room->show();
        homeState = std::make_unique<RoomHomeState>(*families, registryContext().chat, registryContext().user);
        home = std::make_unique<TabHomePage>(*homeState, registryContext());
        home->resize(480, 800);
        home->show();
        ChatroomStatisticsPage::Args args;
        args.familyId = world.home;
        list = std::make_unique<ChatroomStatisticsPage>(registryContext().families, registryContext().chat, args);
        list->resize(480, 800);
        list->show();
        share = std::make_unique<ChatroomStatisticsPage>(registryContext().families, registryContext().chat, args);
        share->resize(480, 800);
        share->show();
        share->selectTab(2);
        flushEvents();
    }
    ~FollowBob() {
        share.reset();
        list.reset();
        home.reset();
        room->closeFamily();
        room.reset();
        client.chat->doLogout();
        client.neighbours->families.reset();
        flushEvents();
    }

    // Where the totals Bob sees differ from the server's; empty when none does.
    QStringList mismatches() {
        const Json totals = world.server.read([&](qbtest::ServerState& s) {
            return qbtest::ChargeOverview::ledgerStatistics(*s.ledger(world.home), QDateTime::currentDateTimeUtc());
        });
        const auto cents = [&](const char* key) {
            return Money::fromUnits(qbtest::ChargeOverview::centsOf(totals.value(key, 0.0)), 2).toFixed(2);
        };
        const QString expense = cents("outTotalMoney");
        const QString income = cents("inTotalMoney");
        QStringList wrong;
        const auto check = [&](const QString& where, const QString& shown, const QString& server) {
            if (shown != server) {
                wrong << QStringLiteral("%1: %2, the server %3").arg(where, shown, server);
            }
        };

        StatisticsRowLayout* bar = room->statisticsBar()->row();
        check(QStringLiteral("room bar expense"), bar ? followCents(followShownMoney(bar->expenseAmounts().value(0))) : QString(),
              expense);
        check(QStringLiteral("room bar income"), bar ? followCents(followShownMoney(bar->incomeAmounts().value(0))) : QString(),
              income);

        const HomeLedgerCard* card = nullptr;
        for (const HomeLedgerCard* c : home->cards()) {
            card = c->ledger() && c->ledger()->familyId() == world.home ? c : card;
        }
        std::optional<ChargeOverviewResponseStatistics> statistics;
        if (card != nullptr && card->ledger()) {
            statistics = card->ledger()->statistics();
        }
        check(QStringLiteral("home card expense"), followCents(statistics ? statistics->outTotalMoney() : std::nullopt),
              expense);
        check(QStringLiteral("home card income"), followCents(statistics ? statistics->inTotalMoney() : std::nullopt),
              income);

        check(QStringLiteral("statistics header expense"), followCents(followShownMoney(list->header()->expenseMoney())),
              expense);
        check(QStringLiteral("statistics header income"), followCents(followShownMoney(list->header()->incomeMoney())),
              income);

        return wrong;
    }

    // Waits until Bob's totals are the server's (at most the cap of real time); what still differs.
    QStringList settle() {
        QStringList wrong;
        waitUntil([&] { return (wrong = mismatches()).isEmpty(); }, kPeerCapMs);
        return wrong;
    }

    ChatServer& world;
    QTemporaryDir dir;
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)})};
    ChatClient client;
    StreamWiring stream;
    ScopedService<ChatController> chatScope;
    std::shared_ptr<FamilyController> families = std::make_shared<FamilyController>(registryFamilyServices());
    ScopedService<FamilyController> familiesScope;
    std::unique_ptr<ChatRoomPage> room;
    std::unique_ptr<RoomHomeState> homeState;
    std::unique_ptr<TabHomePage> home;
    std::unique_ptr<ChatroomStatisticsPage> list;
    std::unique_ptr<ChatroomStatisticsPage> share;
};

}  // namespace

// Alice, when the follow test starts this program as its peer.
TEST(RoomFollowPeer, Alice) {
    const QByteArray text = qgetenv(kFollowPeer);
    if (text.isEmpty()) {
        GTEST_SKIP() << "the second client of RoomFollowTest";
    }
    const Json config = Json::parse(text.toStdString());
    const qint64 home = config["family"].get<qint64>();
    QTemporaryDir dir;
    ChatClient alice(q(config["root"].get<std::string>()), dir.path(), config["user"].get<qint64>(),
                     config["token"].get<std::string>());
    StreamWiring stream(alice);
    ASSERT_TRUE(stream.start(alice));
    const auto room = alice.chat->getChatRoomController(home);
    ASSERT_NE(room, nullptr);
    peerSay(Json{{"ready", true}});
    peerServe([&](const std::string& command) { return followAliceAnswer(alice, stream, *room, home, command); });
    alice.chat->doLogout();
    flushEvents();
}

namespace {

// Alice's client in a second process of this program, on the same server.
Peer startAlice(ChatServer& world) {
    return Peer(kFollowPeer,
                Json{{"root", world.server.rootUrl()},
                     {"user", world.alice},
                     {"token", world.aliceToken},
                     {"family", world.home}},
                QStringLiteral("RoomFollowPeer.Alice"));
}

}  // namespace

TEST(RoomFollowTest, EveryTotalBobSeesFollowsEveryChargeOfAliceCentForCent) {
    RoomLanguage chinese(QStringLiteral("zh"));
    ChatServer world;
    FollowBob bob(world);
    Peer alice = startAlice(world);
    const auto ready = alice.next();
    ASSERT_TRUE(ready && ready->value("ready", false)) << alice.errors().toStdString();
    const auto step = [&](const std::string& command) {
        const auto answer = alice.ask(command);
        EXPECT_TRUE(answer && answer->value("ok", false)) << command << ": " << (answer ? answer->dump() : "no answer");
        return answer ? QString::fromStdString(answer->value("guid", std::string())) : QString();
    };

    const QString first = step("send 1500");
    EXPECT_EQ(bob.settle(), QStringList()) << "after sending 15.00";
    const QString second = step("send 2251");
    EXPECT_EQ(bob.settle(), QStringList()) << "after sending 22.51";

    // A send the server does not take fails; nothing of it shows anywhere. When the server answers
    // again (a ping of Alice's), it goes out by itself, once.
    world.server.dropConnections("/chat/message/send", qbtest::LoopbackServer::kAlways);
    const QString third = step("fail 725");
    EXPECT_EQ(bob.settle(), QStringList()) << "after a send that failed";
    EXPECT_EQ(world.storedOf(third), 0);
    world.server.clearFailures();
    const int triedBefore = world.sendsOf(third);
    step("ping");
    step("sent " + third.toStdString());
    EXPECT_EQ(world.sendsOf(third), triedBefore + 1);
    EXPECT_EQ(world.storedOf(third), 1);
    EXPECT_EQ(bob.settle(), QStringList()) << "after the failed send went out";

    step("edit " + first.toStdString() + " 1999");
    EXPECT_EQ(bob.settle(), QStringList()) << "after an edit";
    step("delete " + second.toStdString());
    EXPECT_EQ(bob.settle(), QStringList()) << "after a delete";
    step("recall " + third.toStdString());
    EXPECT_EQ(bob.settle(), QStringList()) << "after a recall";
    alice.quit();
}

// Bob reads older messages while Alice posts: the card he reads stays where it is, whatever arrives
// below it; back at the newest end, his list follows what arrives there.
TEST(RoomFollowTest, TheCardBobReadsStaysWhereItIsWhileAlicePosts) {
    RoomLanguage chinese(QStringLiteral("zh"));
    ChatServer world;
    world.server.edit([&](qbtest::ServerState& s) {
        for (int i = 0; i < 40; ++i) {
            s.addText(world.home, world.aliceMember, "older " + std::to_string(i),
                      QDateTime::currentDateTimeUtc().addSecs(i - 600));
        }
    });
    FollowBob bob(world);
    Peer alice = startAlice(world);
    const auto ready = alice.next();
    ASSERT_TRUE(ready && ready->value("ready", false)) << alice.errors().toStdString();

    ChatMessageListView* list = bob.room->listView();
    ASSERT_TRUE(waitUntil([&] { return list->rowCount() > 15; }, kPeerCapMs)) << list->rowCount();
    // The opening's scroll to the newest end is over.
    spinMs(500);
    ASSERT_GT(list->maxPixels(), 600);
    list->setPixels(500);
    flushEvents();
    // The card in the middle of the view, and where it is.
    const int read = list->indexAt(QPoint(20, list->viewport()->height() / 2));
    ASSERT_GT(read, 0);
    const QString guid = list->messageAt(read)->guid();
    const double y = list->rowRect(read).top();
    const auto placeOfRead = [&]() -> std::optional<double> {
        for (int index = 1; index < list->rowCount(); ++index) {
            if (list->messageAt(index)->guid() == guid) {
                return list->rowRect(index).top();
            }
        }
        return std::nullopt;
    };
    for (const int posts : {5, 3}) {
        const int before = list->rowCount();
        for (int i = 0; i < posts; ++i) {
            const auto answer = alice.ask("send " + std::to_string(1000 + i));
            ASSERT_TRUE(answer && answer->value("ok", false));
        }
        ASSERT_TRUE(waitUntil([&] { return list->rowCount() >= before + posts; }, kPeerCapMs));
        flushEvents();
        bob.room->grab();
        EXPECT_EQ(placeOfRead(), y) << "after " << posts << " posts";
    }

    // At the newest end, the newest card shows at the bottom as it arrives.
    list->setPixels(0);
    flushEvents();
    const int before = list->rowCount();
    const auto answer = alice.ask("send 4242");
    ASSERT_TRUE(answer && answer->value("ok", false));
    ASSERT_TRUE(waitUntil([&] { return list->rowCount() > before; }, kPeerCapMs));
    flushEvents();
    EXPECT_EQ(list->pixels(), 0);
    EXPECT_EQ(list->messageAt(1)->guid(), QString::fromStdString(answer->value("guid", std::string())));
    EXPECT_NEAR(list->rowRect(1).bottom() + ChatMessageListView::kSpacer, list->viewport()->height(), 1);
    alice.quit();
}

// Alice makes the year the ledger's statistics range: Bob's room bar and home card show the year's
// totals under the year's title at once, not only after he opens the room again.
TEST(RoomFollowTest, ARangeAnotherMemberChoosesShowsOnTheRoomBarAndTheCardAtOnce) {
    RoomLanguage english(QStringLiteral("en"));
    ChatServer world;
    FollowBob bob(world);
    Peer alice = startAlice(world);
    const auto ready = alice.next();
    ASSERT_TRUE(ready && ready->value("ready", false)) << alice.errors().toStdString();
    const auto answered = alice.ask("send 850");
    ASSERT_TRUE(answered && answered->value("ok", false));
    ASSERT_EQ(bob.settle(), QStringList());
    EXPECT_TRUE(bob.room->statisticsBar()->row()->expenseTitle().startsWith(QStringLiteral("Mo")))
        << bob.room->statisticsBar()->row()->expenseTitle().toStdString();

    const auto changed = alice.ask("range " + std::to_string(int(StatisticsRangeType::year)));
    ASSERT_TRUE(changed && changed->value("ok", false));
    const auto yearShown = [&] {
        const StatisticsRowLayout* bar = bob.room->statisticsBar()->row();
        const auto statistics = bob.client.chat->roomData().find(world.home)->statistics();
        return bar != nullptr && bar->expenseTitle().startsWith(QStringLiteral("Yr")) && statistics &&
               ChargeOverviewResponseStatisticsExtension::rangeType(*statistics) == StatisticsRangeType::year;
    };
    EXPECT_TRUE(waitUntil(yearShown, kPeerCapMs)) << bob.room->statisticsBar()->row()->expenseTitle().toStdString();
    // The figures are the server's for the year, on the bar and on the card.
    QStringList wrong;
    waitUntil(
        [&] {
            wrong.clear();
            for (const QString& line : bob.mismatches()) {
                if (line.startsWith(QStringLiteral("room bar")) || line.startsWith(QStringLiteral("home card"))) {
                    wrong << line;
                }
            }
            return wrong.isEmpty();
        },
        kPeerCapMs);
    EXPECT_EQ(wrong, QStringList());
    alice.quit();
}
