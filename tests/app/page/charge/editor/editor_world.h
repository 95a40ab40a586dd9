#pragma once

// The charge editor against the loopback server with the demo: Alice signed in, her ledgers loaded
// with the category tree of "我们家", the chat controller and the room directory registered as the
// application registers them, and the route table's hooks (the detail page's Edit, the statistics'
// add sheet) in place.

#include "tests/support/registry_context.h"
#include "app/core/controller/common_controller.h"
#include "app/core/model/chat/chat_response_send_extension.h"
#include "app/core/network_api/charge/charge_category_api.h"
#include "app/core/network_api/chat/chat_api.h"
#include "app/generated/l10n.h"
#include "app/page/charge/editor/charge_edit_page.h"
#include "app/page/chat_room/input/chat_charge_category.h"
#include "app/page/chat_room/input/calculator/calculator_button.h"
#include "app/page/chat_room/input/calculator/charge_calculator.h"
#include "app/page/chat_room/input/chat_charge_panel.h"
#include "app/page/chat_room/input/chat_input_bar_controller.h"
#include "app/router/route_map.h"
#include "common/utils/config/package_info_util.h"
#include "tests/app/core/controller/chat/chat_world.h"
#include "tests/server/demo_data.h"
#include "tests/support/language_scope.h"
#include "tests/support/look_grabs.h"
#include "tests/support/stack_window.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <string>

namespace editor_test {

using namespace chat_test;

// The amount, category key and guid of a charge as the server holds it.
struct StoredCharge {
    std::string dbId;
    std::string guid;
    double money = 0;
    std::string categoryKey;
    int versions = 0;
};

struct EditorWorld : ::testing::Test {
    std::optional<LanguageScope> language;
    QTemporaryDir dir;
    qbtest::LoopbackServer server;
    qint64 alice = 0;
    qint64 home = 0;
    qint64 aliceMember = 0;
    std::string token;
    std::unique_ptr<ChatClient> client;
    std::optional<ScopedService<ChatController>> chatScope;
    std::optional<ScopedService<ChatRoomDirectory>> roomsScope;
    std::optional<ScopedService<CommonController>> commonScope;
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)})};

    void SetUp() override {
        LookGrabs::setUp();
        useLanguage(QStringLiteral("zh"));
        ASSERT_TRUE(server.start());
        server.edit([&](qbtest::ServerState& s) {
            qbtest::DemoData::seed(s, QDateTime::currentDateTimeUtc());
            alice = s.userByPhone(qbtest::DemoData::accounts()[0].phone)->userId;
            token = s.signIn(alice);
            for (const auto* ledger : s.ledgersOf(alice)) {
                if (ledger->name == "我们家") {
                    home = ledger->familyId;
                }
            }
            aliceMember = s.memberIdOf(home, alice);
        });
        ASSERT_NE(home, 0);
        client = std::make_unique<ChatClient>(q(server.rootUrl()), dir.path(), alice, token);
        client->loadRooms();
        chatScope.emplace(unowned(client->chat.get()));
        roomsScope.emplace(std::shared_ptr<ChatRoomDirectory>(&client->chat->roomData(), [](ChatRoomDirectory*) {}));
        commonScope.emplace(std::make_shared<CommonController>());
        const auto answer = runTask(ChargeCategoryApi().getFamilyCategories(home));
        ASSERT_TRUE(answer.status() && answer.data());
        room()->setCategories(
            ChargeResponseCategoryList([&](ChargeResponseCategoryListBuilder& b) { b.list() = *answer.data(); }));
        // The hooks as the application registers them.
        routes();
        ChargeSendGuard::reset();
    }
    void TearDown() override {
        flushEvents();
        commonScope.reset();
        roomsScope.reset();
        chatScope.reset();
        client.reset();
        language.reset();
        LookGrabs::tearDown();
    }

    static RouteMap& routes() {
        // The services of the test running now: the table builds its screens with them.
        static AppContext context;
        context = registryContext();
        static RouteMap table(context);
        return table;
    }

    void useLanguage(const QString& code) {
        language.reset();
        language.emplace(code);
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
    }

    std::shared_ptr<ChatRoom> room() const { return client->chat->roomData().find(home); }

    // A demo expense of the ledger in its own currency, posted by `userId` (Alice by default).
    StoredCharge demoCharge(std::optional<qint64> userId = std::nullopt) {
        const qint64 author = userId.value_or(alice);
        return server.read([&](qbtest::ServerState& s) {
            for (const auto& m : s.ledger(home)->messages) {
                const auto& item = m.send["loadData"]["accountingItem"];
                if (m.isCharge() && m.status() == qbtest::message_status::normal && m.senderUserId == author &&
                    item.value("type", 0) == 2 && item.value("foreignCurrency", Json()).is_null()) {
                    return stored(m);
                }
            }
            return StoredCharge{};
        });
    }

    StoredCharge storedByGuid(const std::string& guid) {
        return server.read([&](qbtest::ServerState& s) {
            const auto* m = s.ledger(home)->messageByGuid(guid);
            return m ? stored(*m) : StoredCharge{};
        });
    }

    static StoredCharge stored(const qbtest::MessageRecord& m) {
        const auto& item = m.send["loadData"]["accountingItem"];
        return StoredCharge{m.dbId(), m.guid(), item.value("money", 0.0), item.value("categoryKey", std::string()),
                            int(m.versions.size())};
    }

    // The charge as the client reads it from the server (the detail page's own load).
    std::optional<ChatMessageItem> loadMessage(const std::string& dbId) {
        ChatApi api;
        const auto answer = runTask(api.getChargeDetail(q(dbId)));
        if (!answer.status() || !answer.data()) {
            return std::nullopt;
        }
        return ChatResponseSendExtension::toChatMessageItem(*answer.data(), room().get(), alice);
    }

    int updateRequests() { return int(server.http().requestsTo("/api/chat/message/updateAccountingItem").size()); }

    // The small category of the grid named `name`.
    static CategoryCell* cellNamed(ChargeEditPage& page, const QString& name) {
        for (CategoryCell* cell : page.panel()->categoryGrid()->cells()) {
            if (cell->category().categoryName() == name) {
                return cell;
            }
        }
        return nullptr;
    }

    // Types `amount` into the panel's amount field as a user does.
    static void typeAmount(ChargeEditPage& page, const QString& amount) {
        // On the keypad from the keyboard: Delete clears what the charge held.
        ChargeCalculator* keypad = page.panel()->calculator();
        QTest::keyClick(keypad, Qt::Key_Delete);
        QTest::keyClicks(keypad, amount);
        flushEvents();
    }
};

}  // namespace editor_test
