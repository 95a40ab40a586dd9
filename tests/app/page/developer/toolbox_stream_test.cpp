// The toolbox's event-stream buttons on a signed-in application: the chat controller's own stream
// on the loopback server, the registered supervisor, and the toolbox page pressed as a developer
// presses it. After " disconnect " and " connect " the stream is still the application's: it asks
// for the user's ledgers, also at later reconnects, and the chat takes what arrives.

#include "tests/support/registry_context.h"
#include "app/page/developer/local_test_page.h"
#include "tests/app/core/controller/chat/chat_peer.h"

#include "app/core/network_api/chat/chat_api.h"
#include "tests/app/utils/sse_client/sse_test_support.h"
#include "tests/support/language_scope.h"

#include <QPushButton>

using namespace chat_test;

namespace {

// The ledgers the last connect request asked for.
std::vector<qint64> toolboxAskedLedgers(ChatServer& world) {
    std::vector<qint64> ids;
    const auto connects = world.server.http().requestsTo("/sse/client/connect");
    if (!connects.empty()) {
        const Json body = connects.back().json();
        for (const Json& entry : body["familyList"]) {
            ids.push_back(entry.value("familyId", qint64(0)));
        }
    }
    return ids;
}

// A text the server takes from the user directly (not through the chat): only the stream brings it
// to the chat's list.
QString toolboxPostText(ChatServer& world, const QString& text) {
    ChatMessageItemValues values;
    values.messageType = ChatMessageType::text;
    values.text = text;
    values.creator = ChatMember([&](ChatMemberBuilder& b) { b.memberId() = world.aliceMember; });
    const ChatMessageItem message = ChatMessageItemExtension::create(world.home, newMessageGuid(), values);
    const auto sent = runTask(ChatApi().sendMessage(message));
    EXPECT_TRUE(sent.status()) << sent.message().toStdString();
    return message.guid();
}

}  // namespace

TEST(ToolboxStreamTest, ConnectAfterDisconnectKeepsTheLedgersAndTheChatsHandler) {
    ChatServer world;
    QTemporaryDir dir;
    LanguageScope language{QStringLiteral("zh")};
    ChatClient alice(world, dir.path());
    StreamWiring stream(alice);
    ScopedService<SSEConnectionController> registered{stream.sse};
    ASSERT_TRUE(stream.start(alice));
    const auto& sse = stream.sse;
    ASSERT_EQ(toolboxAskedLedgers(world), std::vector<qint64>{world.home});

    LocalTestPage toolbox(registryContext());
    toolbox.resize(420, 860);
    toolbox.show();
    spinMs(50);
    QPushButton* disconnect = toolbox.button(QStringLiteral("sse"), QStringLiteral(" disconnect "));
    QPushButton* connect = toolbox.button(QStringLiteral("sse"), QStringLiteral(" connect "));
    ASSERT_NE(disconnect, nullptr);
    ASSERT_NE(connect, nullptr);

    // " connect " while connected opens a new stream for the same ledgers.
    const std::size_t before = world.server.http().requestsTo("/sse/client/connect").size();
    connect->click();
    ASSERT_TRUE(waitUntil([&] { return streamConnected(*sse); }, kPeerCapMs));
    EXPECT_EQ(world.server.http().requestsTo("/sse/client/connect").size(), before + 1);
    EXPECT_EQ(toolboxAskedLedgers(world), std::vector<qint64>{world.home});

    disconnect->click();
    EXPECT_EQ(sse->sseStatus(), SSEConnectionStatus::disconnected);
    connect->click();
    ASSERT_TRUE(waitUntil([&] { return streamConnected(*sse); }, kPeerCapMs));
    EXPECT_EQ(toolboxAskedLedgers(world), std::vector<qint64>{world.home});

    // A later reconnect of the supervisor's own asks for the ledgers still.
    runTask(sse->reconnect());
    ASSERT_TRUE(waitUntil([&] { return streamConnected(*sse); }, kPeerCapMs));
    EXPECT_EQ(toolboxAskedLedgers(world), std::vector<qint64>{world.home});

    // And a message the stream pushes reaches the chat's list.
    const QString guid = toolboxPostText(world, QStringLiteral("hello from elsewhere"));
    EXPECT_TRUE(waitUntil([&] { return alice.message(world.home, guid).has_value(); }, kPeerCapMs))
        << "the pushed message reached the room";

    alice.chat->doLogout();
    ASSERT_TRUE(sse_test::settleNetwork(kPeerCapMs));
}
