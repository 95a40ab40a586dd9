// The home screen against the loopback server's demo data: Alice's ledgers as the server lists them,
// their last messages and totals, and a charge of Bob's reaching her list.

#include "tests/support/registry_context.h"
#include "app/core/controller/chat_room_closer.h"
#include "app/core/controller/family_controller.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/core/room/chat_room.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/core/init/app_global_vars.h"
#include "app/core/model/chat/chat_response_send_extension.h"
#include "app/core/network_api/chat/chat_api.h"
#include "app/core/network_api/family/family_api.h"
#include "app/core/network_api/overview/charge_overview_api.h"
#include "app/page/chat_room/chat_room_page.h"
#include "app/page/home/home_ledger_card.h"
#include "app/page/home/my_home_page.h"
#include "app/page/home/home_ledger_model.h"
#include "app/page/home/tab_home_page.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/locale/locale_texts.h"
#include "common/utils/platform_import/device_info_util.h"
#include "common/utils/storage/storage_util.h"
#include "tests/app/core/network_api/api_call_fixture.h"
#include "tests/app/core/network_api/family_fixture.h"
#include "tests/app/page/home/home_fixture.h"
#include "tests/server/demo_data.h"
#include "tests/server/loopback_constants.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/theme/color_util.h"
#include "tests/support/look_grabs.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace api_test;

namespace {

class HomeServerTest : public FamilyFixture {
protected:
    void SetUp() override {
        FamilyFixture::SetUp();
        homeSignedInSetUp();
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
        families.emplace(std::make_shared<FamilyController>(registryFamilyServices()));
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
    MyHomePage page(registryContext());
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
        const ChatRoom& ledger = *tab->cards()[i]->ledger();
        const auto statistics = ledger.statistics();
        SCOPED_TRACE(ledger.familyName().toStdString());
        EXPECT_EQ(ledger.familyName(), q(expected[i].second));
        EXPECT_FALSE(tab->cards()[i]->lastMessageLine().text.isEmpty());
        EXPECT_FALSE(tab->cards()[i]->showsRedDot());
        // The card's totals are the server's statistics for the ledger's range.
        ASSERT_TRUE(statistics);
        ASSERT_EQ(ChargeOverviewResponseStatisticsExtension::rangeType(*statistics), StatisticsRangeType::month);
        // This month on the server's clock (UTC+8), asked for on its own.
        const QDateTime now = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone(8 * 3600));
        const QDateTime monthStart(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0), QTimeZone(8 * 3600));
        const auto server = runTask(ChargeOverviewApi().getStatistics(ledger.familyId(), StatisticsRangeType::month, monthStart,
                                                                      now.addDays(1)));
        ASSERT_TRUE(server.status() && server.data());
        EXPECT_EQ(statistics->outTotalMoney(), server.data()->outTotalMoney());
        EXPECT_EQ(statistics->inTotalMoney(), server.data()->inTotalMoney());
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
    QSignalSpy readAgain(tab->model(), &QAbstractItemModel::dataChanged);
    pull(*room, room->maxMsgId(), MessageDirection::next);
    // The ledger list comes again from the server, as it is.
    ASSERT_TRUE(runTask(families->get()->loadRemoteFamilies(true, false)));

    // Only the first ledger was read again; every card stays the widget it was.
    EXPECT_EQ(tab->cards(), cardsBefore);
    EXPECT_FALSE(readAgain.isEmpty());
    for (const auto& signal : readAgain) {
        EXPECT_EQ(signal.at(0).toModelIndex().row(), 0);
        EXPECT_EQ(signal.at(1).toModelIndex().row(), 0) << "another card was read again";
    }

    HomeLedgerCard* card = tab->cards().front();
    EXPECT_EQ(card->ledger()->newMsgCount(), 1);
    EXPECT_TRUE(card->showsRedDot());
    EXPECT_TRUE(card->lastMessageLine().text.startsWith(QStringLiteral("[1条]"))) << card->lastMessageLine().text.toStdString();
    EXPECT_TRUE(families->get()->newMessageFlag().value());
}

// What the ledgers' controller does on its own and fails (here the category reload that follows a
// change of categories) is told over the home screen, once.
TEST_F(HomeServerTest, AFailureNobodyAwaitsIsToldOverTheHome) {
    loadHome();
    MyHomePage page(registryContext());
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

// Bob removed Alice from his "Road trip USA" and from his "Club" while her application was closed:
// the first list of her next start, loaded before the home screen is made, no longer names them; the
// home screen tells her once, in one toast with a line for each ledger (a toast takes the place of
// the one before it), and later lists tell nothing more.
TEST_F(HomeServerTest, LedgersLostWhileTheApplicationWasClosedAreToldOverTheHomeOnce) {
    server.edit([&](qbtest::ServerState& s) {
        const qint64 club = s.addLedger("Club", "CNY", bob, "Bob");
        s.addMember(club, "Alice", alice, 0, 2);
    });
    ASSERT_TRUE(runTask(families->get()->loadRemoteFamilies(true)));
    // The application ends with that list stored.
    families.reset();
    runTask(manager->get()->doLogout());
    manager.reset();
    server.edit([&](qbtest::ServerState& s) {
        for (auto* ledger : s.ledgersOf(alice)) {
            const bool bobs = ledger->name == "Road trip USA" || ledger->name == "Club";
            for (auto& member : ledger->members) {
                member.deleted = member.deleted || (bobs && member.userId == alice);
            }
        }
    });
    // The next start: the stored ledgers, then the server's list.
    manager.emplace(std::make_shared<ChatRoomDataManager>());
    runTask(manager->get()->init(alice));
    families.emplace(std::make_shared<FamilyController>(registryFamilyServices()));
    ASSERT_TRUE(runTask(families->get()->loadRemoteFamilies(true)));
    toasts->shown.clear();
    MyHomePage page(registryContext());
    page.resize(1280, 720);
    page.show();
    QTest::qWait(20);
    const std::vector<QString> told = toasts->texts();
    ASSERT_EQ(told.size(), 1u);
    QStringList lines = told.front().split(QLatin1Char('\n'));
    lines.sort();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("您已不是账本「Club」的成员。"),
                                  QStringLiteral("您已不是账本「Road trip USA」的成员。")}));
    QStringList shown;
    for (const HomeLedgerCard* card : page.tabHome()->cards()) {
        shown << card->ledger()->familyName();
    }
    EXPECT_FALSE(shown.contains(QStringLiteral("Road trip USA")) || shown.contains(QStringLiteral("Club")));
    ASSERT_TRUE(runTask(families->get()->loadRemoteFamilies(true)));
    QTest::qWait(20);
    EXPECT_EQ(toasts->texts().size(), 1u);
}

// A card's last charge names its category in the screen's language from the start, before the
// ledger's room was ever opened (its category tree not read yet), and again after a language switch.
TEST_F(HomeServerTest, ACardNamesItsLastChargesCategoryInTheScreensLanguage) {
    qint64 home = 0;
    server.edit([&](qbtest::ServerState& s) {
        for (const auto* ledger : s.ledgersOf(alice)) {
            home = ledger->name == "我们家" ? ledger->familyId : home;
        }
        return s.addCharge(home, s.memberIdOf(home, bob), qbtest::ChargeSeed::of(2, 1800, "expense_food_lunch"));
    });
    useLanguage("en");
    loadHome();
    ASSERT_FALSE(rooms().find(home)->categories().has_value());
    MyHomePage page(registryContext());
    page.resize(1280, 720);
    page.show();
    QTest::qWait(20);
    const HomeLedgerCard* card = nullptr;
    for (const HomeLedgerCard* each : page.tabHome()->cards()) {
        card = each->ledger()->familyId() == home ? each : card;
    }
    ASSERT_NE(card, nullptr);
    const auto last = card->ledger()->lastMessage();
    ASSERT_TRUE(last.has_value());
    const auto& charge = last->chargeItem();
    ASSERT_TRUE(charge.has_value());
    ASSERT_EQ(charge->categoryName(), QStringLiteral("午餐"));
    EXPECT_TRUE(card->lastMessageLine().text.endsWith(QStringLiteral(":Expense lunch ¥18")))
        << card->lastMessageLine().text.toStdString();

    // The root's rebuild after the switch reads every card again.
    useLanguage("zh");
    page.tabHome()->refresh();
    EXPECT_TRUE(card->lastMessageLine().text.endsWith(QStringLiteral(":支出午餐¥18"))) << card->lastMessageLine().text.toStdString();
}

// A ledger that stops being the user's (left, deleted or handed over) leaves the pane beside the
// list: its room is closed and the pane shows what it shows with no ledger open.
TEST_F(HomeServerTest, ALedgerThatGoesTakesItsRoomFromThePaneBesideTheList) {
    loadHome();
    // What the chat controller does when the ledgers' controller closes a room: no ledger is open
    // any more, and the screens are told.
    struct ChatClosing : ChatRoomCloser {
        ChatRoomDataManager& rooms;
        FamilyController& families;
        ChatClosing(ChatRoomDataManager& rooms, FamilyController& families) : rooms(rooms), families(families) {}
        void closeFamily(qint64) override {
            rooms.setActiveFamilyId(std::nullopt);
            Q_EMIT families.familiesChanged();
        }
    };
    ScopedService<ChatRoomCloser> closer{std::make_shared<ChatClosing>(rooms(), *families->get())};
    MyHomePage page(registryContext());
    page.resize(1280, 720);
    page.show();
    QTest::qWait(20);
    ASSERT_TRUE(page.homeLayout().twoPanes);

    struct Ledgers {
        qint64 home = 0, trip = 0, euro = 0, bobAtHome = 0;
    };
    const Ledgers ledgers = server.read([&](qbtest::ServerState& s) {
        Ledgers found;
        for (const auto* ledger : s.ledgersOf(alice)) {
            if (ledger->name == "我们家") {
                found.home = ledger->familyId;
                found.bobAtHome = s.memberIdOf(ledger->familyId, bob);
            } else if (ledger->name == "Road trip USA") {
                found.trip = ledger->familyId;
            } else if (ledger->name == "Europa Reise") {
                found.euro = ledger->familyId;
            }
        }
        return found;
    });
    ASSERT_TRUE(ledgers.home > 0 && ledgers.trip > 0 && ledgers.euro > 0 && ledgers.bobAtHome > 0);
    const QString phone = QString::fromStdString(qbtest::DemoData::accounts()[0].phone);
    const QString code = QString::fromLatin1(qbtest::kSmsCode);
    const struct {
        const char* way;
        qint64 familyId;
        std::function<QCoro::Task<FamilyResult<>>()> go;
    } ways[] = {
        // Alice is a member of Bob's trip: she leaves it as the ledger's settings do.
        {"left", ledgers.trip, [&] { return families->get()->unfollowFamily(ledgers.trip); }},
        {"deleted", ledgers.euro, [&] { return families->get()->deleteOwnFamily(ledgers.euro, phone, code); }},
        // Handed over to Bob, the ledger stays in her list; its room closes all the same.
        {"handed over", ledgers.home,
         [&] { return families->get()->transferOwnFamily(ledgers.home, phone, code, ledgers.bobAtHome); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        page.tabHome()->onChatRoomTapped(way.familyId);
        auto* room = dynamic_cast<ChatRoomPage*>(page.rightPane()->content());
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->familyId(), way.familyId);
        const QPointer<ChatRoomPage> shown(room);

        ASSERT_TRUE(runTask(way.go()));
        QTest::qWait(10);
        EXPECT_TRUE(shown.isNull());
        EXPECT_EQ(page.rightPane()->content(), nullptr);
        EXPECT_EQ(page.paneFamilyId(), 0);
        EXPECT_FALSE(page.rightPane()->brandRect().isEmpty());
        EXPECT_LE(families->get()->activeFamilyId().value_or(0), 0);
    }
    // The ledgers left and deleted are gone from the list; the one handed over stays.
    QList<qint64> listed;
    for (const HomeLedgerCard* card : page.tabHome()->cards()) {
        listed << card->ledger()->familyId();
    }
    EXPECT_EQ(listed, QList<qint64>{ledgers.home});
}

// A ledger with one of the server's vivid covers (a deep green picture): in the light theme the card
// lifts the picture under its dark and grey texts until it is as light as they need; in the dark
// theme the card's shade darkens it under its light texts.
TEST_F(HomeServerTest, ACardReadsOverADarkCover) {
    loadHome();
    const qint64 familyId = rooms().listed().front()->familyId();
    server.edit([&](qbtest::ServerState& s) { s.ledger(familyId)->coverImage = "/static/covers/3.svg"; });
    loadHome();
    const std::shared_ptr<ChatRoom> ledger = rooms().listed().front();
    LookGrabs::everyLook(QStringLiteral("home_page"), QStringLiteral("card_dark_cover"), [&](Look& look) {
        HomeLedgerCard card(ledger);
        card.resize(375, HomeLedgerCard::heightForListWidth(375));
        card.show();
        // The picture arrives from the server, in either theme.
        QElapsedTimer waited;
        waited.start();
        while (!card.hasCoverPicture() && waited.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        ASSERT_TRUE(card.hasCoverPicture()) << look.file().toStdString();
        QCoreApplication::processEvents();
        look.grab(&card);
        // The name's ink beside the avatar.
        const QRectF avatar = card.avatarRect();
        look.hasColourIn(QRect(int(avatar.right() + 4), int(avatar.top()), 120, 22), getAppThemeExt(&card).black06, 60);
        // Above the texts, below the card's top edge: the cover as the card shows it.
        const QRectF box = card.cardRect();
        for (const QPointF at : {QPointF(box.center().x(), box.top() + 5), QPointF(box.right() - 6, box.top() + 5),
                                 QPointF(box.right() - 6, box.bottom() - 5)}) {
            const double luminance = ColorUtil::relativeLuminance(look.picture().pixelColor(at.toPoint()));
            if (look.dark()) {
                EXPECT_LT(luminance, 0.08) << look.file().toStdString();
            } else {
                EXPECT_GE(luminance, HomeLedgerCard::kReadableLuminance - 0.03) << look.file().toStdString();
            }
        }
    });
}

TEST_F(HomeServerTest, Grabs) {
    loadHome();
    for (const QSize size : {QSize(1280, 720), QSize(390, 780)}) {
        const QString name = size.width() > size.height() ? QStringLiteral("demo_wide") : QStringLiteral("demo_phone");
        LookGrabs::everyLook(QStringLiteral("home_page"), name, [&](Look& look) {
            S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
            MyHomePage page(registryContext());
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
