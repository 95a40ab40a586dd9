// The home screen against the loopback server's demo data: Alice's ledgers as the server lists them,
// their last messages and totals, and a charge of Bob's reaching her list.

#include "app/core/controller/family_controller.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/core/room/chat_room.h"
#include "app/core/init/app_global_vars.h"
#include "app/core/model/chat/chat_response_send_extension.h"
#include "app/core/network_api/chat/chat_api.h"
#include "app/core/network_api/family/family_api.h"
#include "app/core/network_api/overview/charge_overview_api.h"
#include "app/page/home/home_ledger_card.h"
#include "app/page/home/my_home_page.h"
#include "app/page/home/room_home_state.h"
#include "app/page/home/tab_home_page.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/locale/locale_texts.h"
#include "common/utils/platform_import/device_info_util.h"
#include "common/utils/storage/storage_util.h"
#include "tests/app/core/network_api/api_call_fixture.h"
#include "tests/app/core/network_api/family_fixture.h"
#include "tests/server/demo_data.h"
#include "common/utils/locale/kit_texts.h"
#include "tests/support/look_grabs.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace api_test;

namespace {

class HomeServerTest : public FamilyFixture {
protected:
    void SetUp() override {
        FamilyFixture::SetUp();
        LookGrabs::setUp();
        // The application's titles in both languages.
        AppGlobalVars::instance();
        runTask(DeviceInfoUtil::instance().init());
        runTask(SharedPreferenceUtils::saveUserProfileJson({{QStringLiteral("isLogined"), true}}));
        ApiWorld::installSerializers();
        ASSERT_TRUE(server.start());
        const QString root = q(server.rootUrl());
        env.emplace(std::make_shared<AppEnv>(AppEnvSettings{QStringLiteral("test"), QString(), root, root, root}));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        server.edit([&](qbtest::ServerState& s) {
            qbtest::DemoData::seed(s, now);
            alice = s.userByPhone(qbtest::DemoData::accounts()[0].phone)->userId;
            bob = s.userByPhone(qbtest::DemoData::accounts()[1].phone)->userId;
            aliceToken = s.signIn(alice);
            bobToken = s.signIn(bob);
        });
        signInAs(alice, aliceToken);
        assets.emplace(std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)}));
        ASSERT_TRUE(storage.isValid());
        runTask(StorageUtil::initAsync(storage.path()));
        manager.emplace(std::make_shared<ChatRoomDataManager>());
        runTask(manager->get()->init(alice));
        families.emplace(std::make_shared<FamilyController>());
        AppGlobalVarsBase::networkStatus().set(NetworkStatus::ready);
    }
    void TearDown() override {
        families.reset();
        runTask(manager->get()->doLogout());
        manager.reset();
        StorageUtil::shutdown();
        profile.reset();
        assets.reset();
        env.reset();
        LookGrabs::tearDown();
        FamilyFixture::TearDown();
    }

    void signInAs(qint64 userId, const std::string& token) {
        profile.reset();
        profile.emplace(std::make_shared<TestProfile>(userId, q(token)));
    }

    ChatRoomDataManager& rooms() { return *manager->get(); }

    // What the family and chat controllers do at start: the ledger list, then each ledger's recent
    // messages with its statistics; what was there before counts as read.
    void loadHome() {
        const auto families = runTask(FamilyApi().myFamily());
        ASSERT_TRUE(families.status());
        rooms().setFamilies(families.data());
        for (const auto& room : rooms().listed()) {
            pull(*room, 0, MessageDirection::recent);
            rooms().roomCounterReadAll(room->maxMsgId(), *room);
        }
    }

    // The messages of one ledger after `msgId`, applied to its room.
    void pull(ChatRoom& room, qint64 msgId, MessageDirection direction) {
        const auto answer =
            runTask(ChatApi().listMessages({FamilyMessageRequest(room.familyId(), room.myMemberId(), msgId, direction)}));
        ASSERT_TRUE(answer.status());
        ASSERT_TRUE(answer.data());
        for (const auto& list : *answer.data()) {
            if (list.familyId() != room.familyId()) {
                continue;
            }
            if (list.familyStatistics()) {
                rooms().updateStatistics(room.familyId(), *list.familyStatistics(), list.familyStatisticsMap(), &room);
            }
            if (list.messageVOList()) {
                const auto messages = ChatResponseSendExtension::toChatMessages(*list.messageVOList(), &room, alice);
                rooms().updateLastMessageAndCounter(room.familyId(), &room, messages);
            }
        }
    }

    qbtest::LoopbackServer server;
    qint64 alice = 0;
    qint64 bob = 0;
    std::string aliceToken;
    std::string bobToken;
    ScopedRecordingToast toasts;
    ScopedService<XHttpClient> client{std::make_shared<XHttpClient>()};
    std::optional<ScopedService<AppEnv>> env;
    std::optional<ScopedService<UserProfileBase>> profile;
    std::optional<ScopedService<AssetsRoot>> assets;
    std::optional<ScopedService<ChatRoomDataManager>> manager;
    std::optional<ScopedService<FamilyController>> families;
    QTemporaryDir storage;
};

TEST_F(HomeServerTest, ListShowsTheServersLedgersAndABobsChargeArrives) {
    loadHome();
    RoomHomeState& state = dynamic_cast<RoomHomeState&>(HomeState::current());
    MyHomePage page;
    page.resize(1280, 720);
    page.show();
    QTest::qWait(20);
    TabHomePage* tab = page.tabHome();
    ASSERT_NE(tab, nullptr);

    const std::vector<std::pair<qint64, std::string>> expected = server.read([&](qbtest::ServerState& s) {
        std::vector<std::pair<qint64, std::string>> ledgers;
        for (const auto* ledger : s.ledgersOf(alice)) {
            ledgers.emplace_back(ledger->familyId, ledger->name);
        }
        return ledgers;
    });
    ASSERT_EQ(tab->cards().size(), qsizetype(expected.size()));
    for (qsizetype i = 0; i < tab->cards().size(); ++i) {
        const auto& ledger = *tab->cards()[i]->ledger();
        SCOPED_TRACE(ledger.familyName().toStdString());
        EXPECT_EQ(ledger.familyName(), q(expected[i].second));
        EXPECT_FALSE(tab->cards()[i]->lastMessageLine().text.isEmpty());
        EXPECT_FALSE(tab->cards()[i]->showsRedDot());
        // The card's totals are the server's statistics for the ledger's range.
        ASSERT_TRUE(ledger.statistics);
        ASSERT_EQ(ChargeOverviewResponseStatisticsExtension::rangeType(*ledger.statistics), StatisticsRangeType::month);
        // This month on the server's clock (UTC+8), asked for on its own.
        const QDateTime now = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone(8 * 3600));
        const QDateTime monthStart(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0), QTimeZone(8 * 3600));
        const auto server = runTask(ChargeOverviewApi().getStatistics(ledger.id, StatisticsRangeType::month, monthStart,
                                                                      now.addDays(1)));
        ASSERT_TRUE(server.status() && server.data());
        EXPECT_EQ(ledger.statistics->outTotalMoney(), server.data()->outTotalMoney());
        EXPECT_EQ(ledger.statistics->inTotalMoney(), server.data()->inTotalMoney());
    }
    EXPECT_TRUE(tab->titleText().endsWith(QStringLiteral("(%1)").arg(expected.size())));

    // Bob posts a charge in the first ledger; Alice's list takes the next messages, and the card
    // follows what the ledger's room announces.
    const qint64 familyId = expected.front().first;
    server.edit([&](qbtest::ServerState& s) {
        const qint64 bobMember = s.memberIdOf(familyId, bob);
        return s.addCharge(familyId, bobMember, qbtest::ChargeSeed::of(2, 4250, "expense_housing_rent"));
    });
    const auto room = rooms().find(familyId);
    ASSERT_NE(room, nullptr);
    const QList<HomeLedgerCard*> cardsBefore = tab->cards();
    HomeLedgerList readBefore;
    for (HomeLedgerCard* each : cardsBefore) {
        readBefore.append(each->ledger());
    }
    pull(*room, room->maxMsgId(), MessageDirection::next);
    // The ledger list comes again from the server, as it is.
    ASSERT_TRUE(runTask(FamilyController::instance()->loadRemoteFamilies(true, false)));

    // Only the first ledger was read again; every card stays the widget it was.
    EXPECT_EQ(tab->cards(), cardsBefore);
    EXPECT_NE(tab->cards().front()->ledger(), readBefore.front());
    for (qsizetype i = 1; i < tab->cards().size(); ++i) {
        EXPECT_EQ(tab->cards()[i]->ledger(), readBefore[i]) << "card " << i << " was read again";
    }

    HomeLedgerCard* card = tab->cards().front();
    EXPECT_EQ(card->ledger()->newMsgCount, 1);
    EXPECT_TRUE(card->showsRedDot());
    EXPECT_TRUE(card->lastMessageLine().text.startsWith(QStringLiteral("[1条]"))) << card->lastMessageLine().text.toStdString();
    EXPECT_TRUE(state.hasNewMessage().value());
}

// What the ledgers' controller does on its own and fails (here the category reload that follows a
// change of categories) is told over the home screen, once.
TEST_F(HomeServerTest, AFailureNobodyAwaitsIsToldOverTheHome) {
    loadHome();
    MyHomePage page;
    page.resize(1280, 720);
    page.show();
    QTest::qWait(20);
    ASSERT_FALSE(rooms().listed().isEmpty());
    const qint64 familyId = rooms().listed().front()->familyId();
    toasts->shown.clear();
    server.failWithEnvelope("/accounting/category/list", 40006, "忙", 1);
    FamilyCategoriesSource& source = *families->get();
    runTask(source.getFamilyCategories(familyId, true));
    const std::vector<QString> shown = toasts->texts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown.front().contains(QStringLiteral("忙"))) << shown.front().toStdString();
}

TEST_F(HomeServerTest, Grabs) {
    loadHome();
    for (const QSize size : {QSize(1280, 720), QSize(390, 780)}) {
        const QString name = size.width() > size.height() ? QStringLiteral("demo_wide") : QStringLiteral("demo_phone");
        LookGrabs::everyLook(QStringLiteral("home_page"), name, [&](Look& look) {
            S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
            MyHomePage page;
            page.resize(size);
            page.show();
            QTest::qWait(30);
            look.grab(&page);
            look.showsText(LocaleMessages::get(LocaleKey::appTitle()));
            look.nothingClipped();
        });
    }
}

}  // namespace
