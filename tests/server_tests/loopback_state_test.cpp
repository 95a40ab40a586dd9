// The loopback server's state file across restarts, its demo, and starting and stopping it.

#include "tests/server/demo_data.h"
#include "tests/server/zone_time.h"
#include "tests/server_tests/loopback_server_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

// The file must bring back more than messages: the new server has to know alice's token, issued
// before the file was set, and the bytes of the upload. The fixture's client and server are shut
// down by hand here, and TearDown then repeats the same calls on them.
TEST_F(LoopbackServerTest, KeepsItsStateInAFileAcrossRestarts) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath(QStringLiteral("state.json")).toStdString();
    ASSERT_TRUE(server.useStateFile(path));
    const Json sent = sendText(alice, aliceMem, "g-kept", "kept");
    const auto upload =
        dataOf(client->postForm("/image/upload", {{QStringLiteral("file"), QVariant(QByteArray("bytes"))}}));
    client.reset();
    server.stop();

    LoopbackServer restarted;
    // The file is named before start, so the first request already meets the restored state.
    ASSERT_TRUE(restarted.useStateFile(path));
    ASSERT_TRUE(restarted.start());
    const auto messages = restarted.messagesOf(family);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]["id"], sent["id"]);
    LoopbackTestClient again(restarted);
    again.as(alice);  // the old token still holds
    EXPECT_TRUE(again.get("/family/myfamily").isSuccess());
    const std::string key = upload["imageKey"];
    EXPECT_EQ(again.raw("GET", "/files/" + key).body, QByteArray("bytes"));
    restarted.stop();

    QFile broken(QString::fromStdString(path));
    // WriteOnly empties the file first, so nothing of the valid state is left beside the broken
    // text.
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{not json");
    broken.close();
    LoopbackServer refusing;
    EXPECT_FALSE(refusing.useStateFile(path));
}

// Checks that the state is saved before the push goes out: a client that has seen a message must
// find it after a sudden end, and its msgId must not go to another message. The test copies the
// state file at the moment of the push and restarts from that copy, not from the file as an
// orderly stop leaves it.
TEST_F(LoopbackServerTest, APushedMessageIsInTheStateFileFirstAndItsMsgIdIsNeverGivenAgain) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath(QStringLiteral("state.json")).toStdString();
    const QString atPush = folder.filePath(QStringLiteral("at-push.json"));
    ASSERT_TRUE(server.useStateFile(path));
    EventStreamReader bobStream(server, bob.token);
    ASSERT_TRUE(bobStream.waitFor([&] { return server.openStreamCount(bob.userId) == 1; }));
    // What a server ended right at the push would leave behind.
    server.onPush([&](qint64, const std::string& name) {
        if (name == "FAMILY_MESSAGE_NEW") {
            // QFile::copy does not overwrite, so an earlier copy has to go first.
            QFile::remove(atPush);
            QFile::copy(QString::fromStdString(path), atPush);
        }
    });
    const Json sent = sendText(alice, aliceMem, "g-pushed", "seen");
    ASSERT_TRUE(bobStream.waitFor([&] { return !bobStream.named("FAMILY_MESSAGE_NEW").empty(); }));
    const qint64 pushedMsgId = bobStream.named("FAMILY_MESSAGE_NEW").front().json()["msgId"];
    EXPECT_EQ(pushedMsgId, sent["msgId"].get<qint64>());
    // The hook holds path and atPush by reference, so it is cleared while they still exist; the
    // server itself outlives this test body.
    server.onPush(nullptr);
    bobStream.close();
    client.reset();
    server.stop();

    LoopbackServer restarted;
    ASSERT_TRUE(restarted.useStateFile(atPush.toStdString()));
    ASSERT_TRUE(restarted.start());
    const auto messages = restarted.messagesOf(family);
    EXPECT_EQ(messages.size(), 1u);
    // The size check above does not stop the test, so this line rules out an empty list before it
    // looks at the first entry.
    EXPECT_TRUE(!messages.empty() && messages[0]["guid"] == "g-pushed");
    LoopbackTestClient again(restarted);
    again.as(alice);
    const Json next = dataOf(again.post(QStringLiteral("chat/message/send"),
                                        sendBody("g-next", family, aliceMem, 1, textData("next"))));
    EXPECT_GT(next["msgId"].get<qint64>(), pushedMsgId);
    restarted.stop();
}

TEST(LoopbackDemo, HoldsTwoUsersThreeLedgersAndAPendingInvitation) {
    LoopbackServer server;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The clock stands still at now, so the age check below measures from the same moment as the
    // seeding.
    server.setClock([now] { return now; });
    EXPECT_TRUE(server.seedDemo());
    // A second seeding returns false, and the counts below show that it adds no user and no
    // invitation.
    EXPECT_FALSE(server.seedDemo());
    server.read([&](ServerState& s) {
        // ASSERT returns from the lambda only, which is enough, as nothing follows the read.
        ASSERT_EQ(s.users.size(), 2u);
        const auto& accounts = qbtest::DemoData::accounts();
        const qint64 alice = s.userByPhone(accounts[0].phone)->userId;
        const qint64 bob = s.userByPhone(accounts[1].phone)->userId;
        EXPECT_EQ(s.userByPhone(accounts[0].phone)->passwordMd5, md5(accounts[0].password));
        std::vector<std::string> currencies;
        int charges = 0;
        int texts = 0;
        // Starts at now and can only move back, so it ends as the date of the oldest message in
        // alice's ledgers.
        QDateTime first = now;
        for (qbtest::LedgerRecord* ledger : s.ledgersOf(alice)) {
            currencies.push_back(ledger->currency);
            EXPECT_GE(ledger->members.size(), 3u);
            EXPECT_GT(ledger->categories.size(), 10u);
            for (const auto& m : ledger->messages) {
                charges += m.isCharge() ? 1 : 0;
                texts += m.loadDataType() == qbtest::load_type::text ? 1 : 0;
                first = std::min(first, *qbtest::zone_time::fromZone8Text(m.send["serverDate"].get<std::string>()));
            }
        }
        EXPECT_EQ(currencies, (std::vector<std::string>{"CNY", "USD", "EUR"}));
        EXPECT_GE(charges, 200);
        EXPECT_GE(texts, 30);
        EXPECT_LT(first, now.addMonths(-17));
        EXPECT_EQ(s.ledgersOf(bob).size(), 2u);
        ASSERT_EQ(s.invitations.size(), 1u);
        EXPECT_EQ(s.invitations[0].phone, accounts[1].phone);
        EXPECT_EQ(s.invitations[0].status, qbtest::member_status::inviting);
    });
}

TEST(LoopbackLifecycle, StartsAndStopsQuicklyWithOpenStreams) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 3; ++i) {
        LoopbackServer server;
        ASSERT_TRUE(server.start());
        // rfind with position 0 can match only at the start, so a result of 0 means that the
        // address begins with this text.
        EXPECT_EQ(server.rootUrl().rfind("http://127.0.0.1:", 0), 0u);
        const std::string token =
            server.edit([](ServerState& s) { return s.signIn(s.addUser("13500000000", "", "U")); });
        EventStreamReader stream(server, token);
        ASSERT_TRUE(stream.waitFor([&] { return server.openStreamCount() == 1; }));
        // Stops with the stream still open on purpose: the server has to end it from its side and
        // not wait for the client to leave.
        server.stop();
        EXPECT_TRUE(stream.waitFor([&] { return stream.ended(); }));
        EXPECT_FALSE(server.isRunning());
    }
    // Generous: three cycles must not wait on any time-out.
    EXPECT_LT(timer.elapsed(), 3000);
}
