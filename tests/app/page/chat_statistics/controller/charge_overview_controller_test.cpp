// The statistics controller against the loopback server: the requests it sends, paging, tabs,
// events, overlapping loads and its sheets.

#include "tests/support/registry_context.h"
#include "app/core/controller/chat_controller.h"
#include "app/core/controller/chat_merge.h"
#include "app/core/controller/chat_send_queue.h"
#include "app/core/data_manager/chat_message_data_manager.h"
#include "app/core/model/chat/chat_response_send_extension.h"
#include "app/core/network_api/chat/chat_api.h"
#include "tests/app/page/chat_statistics/controller/overview_world.h"
#include "tests/support/language_scope.h"
#include "common/utils/runtime/service_registry.h"

#include <cmath>
#include <set>

namespace {

// Turns guids into the std::string form that addCharge returns, for comparing without regard to
// order. Repeats fall together in a set, so callers check the list's size as well.
std::set<std::string> textSet(const QStringList& texts) {
    std::set<std::string> out;
    for (const QString& text : texts) {
        out.insert(text.toStdString());
    }
    return out;
}

}  // namespace

// Whole query strings are compared, so the order of the parameters counts as much as their values.
TEST_F(OverviewWorld, RequestsCarryTheRangeThenTheFilter) {
    const std::string home = "familyId=" + std::to_string(world.home);
    // A month is sent as its first and last day, under the same range type 4 as the custom range
    // at the end of this test.
    const std::string march = "&dateRangeType=4&dateRange=2024/03/01-2024/03/31";
    ChargeOverviewController::Options deleted;
    deleted.status = qbtest::message_status::deleted;
    auto controller = make(deleted);
    controller->initParams();
    EXPECT_TRUE(runTask(controller->getStatistics(world.home, controller->rangeType())));
    EXPECT_EQ(lastQuery("/accounting/item/stats"), home + march);
    runTask(controller->loadListFirstPage(world.home, controller->rangeType()));
    // The status option appears in the list request only, between the ledger and the range; the
    // totals request just before does not carry it.
    EXPECT_EQ(lastQuery("/accounting/item/list"), home + "&status=99" + march + "&offset=1&size=50");

    controller->filter = StatisticsFilterData([](StatisticsFilterDataBuilder& b) {
        // The two members travel as one comma-separated value, and the shop under the name
        // "store".
        b.members().add(3).add(5);
        b.shop() = QStringLiteral("便利店");
    });
    EXPECT_TRUE(runTask(controller->getCharts(world.home, controller->rangeType())));
    EXPECT_EQ(lastQuery("/accounting/item/chart"), home + march + "&timeZone=1&store=便利店&members=3,5");

    // The chart's zone is the device's offset at the time of the request, in whole hours.
    for (const auto& [seconds, hours] : std::vector<std::pair<int, std::string>>{{19800, "5"}, {-12600, "-3"}, {28800, "8"}}) {
        // The fraction is cut towards zero: 19800 seconds are 5.5 hours and give 5, while -12600
        // seconds are -3.5 hours and give -3, not -4.
        clock.setNow(QDateTime(QDate(2024, 3, 15), QTime(12, 0), QTimeZone(seconds)));
        EXPECT_TRUE(runTask(controller->getCharts(world.home, controller->rangeType())));
        // The closing "&" makes the match cover the whole number, so "5" would not be found in a
        // longer one. It is there because the filter set above still follows the zone.
        EXPECT_NE(lastQuery("/accounting/item/chart").find("&timeZone=" + hours + "&"), std::string::npos) << hours;
    }

    controller->filter = std::nullopt;
    controller->rangeType = StatisticsRangeType::all;
    controller->displayDate(StatisticsPageOperateType::none);
    EXPECT_TRUE(runTask(controller->getStatistics(world.home, controller->rangeType())));
    // The range over all time still sends both range parameters, with type 0 and nothing after
    // dateRange.
    EXPECT_EQ(lastQuery("/accounting/item/stats"), home + "&dateRangeType=0&dateRange=");

    controller->rangeType = StatisticsRangeType::custom;
    controller->dateRangeStart = local(2024, 3, 5);
    // A custom range without an end keeps its dash and leaves the end blank. The request follows
    // the two dates as set, with no displayDate call in between.
    controller->dateRangeEnd = std::nullopt;
    EXPECT_TRUE(runTask(controller->getStatistics(world.home, controller->rangeType())));
    EXPECT_EQ(lastQuery("/accounting/item/stats"), home + "&dateRangeType=4&dateRange=2024/03/05-");
}

TEST_F(OverviewWorld, PagesAreTakenInOnceEachUntilNoMore) {
    // The days run from 1 to 28 and start over, so each day gets four or five charges and the
    // order within a day matters too.
    for (int i = 0; i < 120; ++i) {
        addCharge(2, 100 + i, utcAt(2024, 3, 1 + i % 28, 4, i));
    }
    auto controller = make();
    controller->initParams();
    // Holds the ends of the load-mores only; the first page does not report here, which is why two
    // entries are expected after three loads.
    std::vector<IndicatorResult> ends;
    QObject::connect(controller.get(), &ChargeOverviewController::loadMoreFinished,
                     [&](IndicatorResult r) { ends.push_back(r); });
    runTask(controller->loadRemote());
    EXPECT_EQ(controller->chargeList->size(), 50u);
    EXPECT_EQ(controller->refreshResult(), RefreshResult::success);
    runTask(controller->loadMoreData());
    EXPECT_EQ(controller->refreshResult(), RefreshResult::success);
    runTask(controller->loadMoreData());
    EXPECT_EQ(controller->refreshResult(), RefreshResult::noMore);
    // Counts the loads taken in: the first page and two load-mores.
    EXPECT_EQ(controller->currentPage, 3);
    EXPECT_EQ(ends, (std::vector<IndicatorResult>{IndicatorResult::success, IndicatorResult::noMore}));
    const QStringList guids = guidsOf(*controller);
    EXPECT_EQ(guids.size(), 120);
    // The set drops repeats, so a size equal to the list's shows that no charge came in twice.
    EXPECT_EQ(std::set<QString>(guids.begin(), guids.end()).size(), 120u);
    for (std::size_t i = 1; i < controller->chargeList->size(); ++i) {
        // Every neighbouring pair must be in order, newest first; a result of 0 is allowed for
        // charges that compare equal.
        EXPECT_LE(ChargeOverviewController::compareDesc((*controller->chargeList)[i - 1], (*controller->chargeList)[i]), 0);
    }

    // A first page that fills less than a page still allows a load-more, which adds nothing.
    controller->rangeType = StatisticsRangeType::day;
    // The range type and date are set first, then displayDate takes them up, and the forced load
    // replaces the month's list with that of 2 March.
    controller->currentDate = local(2024, 3, 2, 12);
    controller->displayDate(StatisticsPageOperateType::none);
    runTask(controller->loadRemote(true));
    const QStringList day = guidsOf(*controller);
    ASSERT_FALSE(day.isEmpty());
    ASSERT_LT(day.size(), 50);
    runTask(controller->loadMoreData());
    // Both results mean that nothing more was found; what counts is that the rows stay as they
    // were.
    EXPECT_TRUE(controller->refreshResult() == RefreshResult::noMore || controller->refreshResult() == RefreshResult::empty);
    EXPECT_EQ(guidsOf(*controller), day);
}

// The next page holds the last charge taken in (its first rows show where the server's list
// stands now) and a page's worth after it, whatever the list holds; its overlap stays small.
TEST(ChargeOverviewPaging, TheNextPageHoldsTheLastChargeTakenInAndAPageAfterIt) {
    using Window = ChargeOverviewController::ListWindow;
    // With nothing held there is no last charge to include, so this is the plain first page.
    EXPECT_EQ(ChargeOverviewController::nextWindow(0, 50), (Window{1, 50}));
    // Page 2 of 50 would begin at row 51 and miss the last charge held, row 50. One page of 100
    // holds that row and the 50 after it.
    EXPECT_EQ(ChargeOverviewController::nextWindow(50, 50), (Window{1, 100}));
    // Page 2 of 75 skips 75 rows and covers 76 to 150: it includes row 100 and the next 50, with
    // 25 rows read again.
    EXPECT_EQ(ChargeOverviewController::nextWindow(100, 50), (Window{2, 75}));
    // Page 3 of 67 skips 134 rows and covers 135 to 201, so row 150 is in it and row 200 is
    // reached.
    EXPECT_EQ(ChargeOverviewController::nextWindow(150, 50), (Window{3, 67}));
    // No larger page than the server's largest: the plain next page.
    EXPECT_EQ(ChargeOverviewController::nextWindow(100000, 100000), (Window{2, 100000}));
    for (const qint64 pageSize : {qint64(1), qint64(7), qint64(50)}) {
        // Starts at 1, because the conditions below speak of a last charge held. Sizes 1 and 7 are
        // swept along with 50, so that the rule does not rest on round numbers.
        for (qint64 held = 1; held <= 5000; ++held) {
            const Window window = ChargeOverviewController::nextWindow(held, pageSize);
            // The number of rows the server skips. Counted from 0, the last charge held is at held
            // - 1, so the window includes it when start is not above that.
            const qint64 start = (window.page - 1) * window.size;
            ASSERT_LE(start, held - 1) << held << " held, pages of " << pageSize;
            // The end of the window must reach a full page beyond what is held, or a load-more
            // could bring fewer new charges than a page while the server has more.
            ASSERT_GE(window.page * window.size, held + pageSize) << held << " held, pages of " << pageSize;
            // Keeps the request from growing with the list itself: for 100 held and pages of 50
            // the limit is 100 + 30 = 130, and the window asks for 75.
            ASSERT_LE(window.size, 2 * pageSize + 3 * std::sqrt(double(held))) << held << " held, pages of " << pageSize;
        }
    }
}

// What the list takes in place under a filter is what the server lists under it: for each
// condition of the filter (and its markers), the charges the client's reading takes are the ones
// of the server's answer.
TEST_F(OverviewWorld, AChargeChangedInPlaceIsTakenAsTheServerTakesIt) {
    // The member under whom a charge is added is kept beside the seed, since addCharge takes it as
    // an argument of its own.
    struct Seeded {
        qint64 member;
        qbtest::ChargeSeed seed;
    };
    // All charges share one time, so the date cannot be what tells them apart. The members and the
    // payer are set for each charge; the rest is added by the optional last function.
    const auto seed = [](int kind, qint64 cents, const char* category, std::vector<qint64> members, qint64 cashier,
                         const std::function<void(qbtest::ChargeSeed&)>& more = {}) {
        qbtest::ChargeSeed s = qbtest::ChargeSeed::of(kind, cents, category, utcAt(2024, 3, 4), std::move(members), cashier);
        // An empty std::function throws when called, and several charges below pass none.
        if (more) {
            more(s);
        }
        return s;
    };
    // The amounts sit on the limits of the money filters: 1200 and 4550 cents are the ends of "12
    // to 45.50", and 3000 cents is the limit of both "at least 30" and "at most 30". Client and
    // server must agree on whether a limit is included.
    const std::vector<Seeded> charges{
        {world.aliceMember, seed(2, 1200, "expense_food_breakfast", {world.aliceMember}, world.bobMember,
                                 [](qbtest::ChargeSeed& s) {
                                     s.store = "便利店";
                                     s.desc = "早饭 豆浆";
                                 })},
        {world.aliceMember, seed(2, 4550, "expense_food_lunch", {world.aliceMember, world.bobMember}, 0,
                                 [](qbtest::ChargeSeed& s) {
                                     s.project = "装修";
                                     // The foreign sum fits the charge: 6.00 at the rate 7.5833 is
                                     // 45.4998, which rounds to the 45.50 booked.
                                     s.foreignCode = "USD";
                                     s.foreignCents = 600;
                                     s.foreignRate = 7.5833;
                                     s.country = "中国";
                                     s.province = "广东";
                                     s.city = "深圳";
                                 })},
        {world.bobMember, seed(1, 300000, "income_salary_wage", {}, world.aliceMember)},
        {world.aliceMember, seed(2, 3000, "expense_transport_taxi", {world.babyMember}, 0,
                                 [](qbtest::ChargeSeed& s) { s.desc = "打车"; })},
        {world.bobMember, seed(2, 9999, "expense_shopping_daily", {}, 0,
                               [](qbtest::ChargeSeed& s) {
                                   s.foreignCode = "EUR";
                                   s.foreignCents = 1300;
                                   s.foreignRate = 7.69;
                                   s.country = "中国";
                                   s.province = "北京";
                                   s.city = "北京";
                               })},
        {world.aliceMember, seed(2, 50, "expense_food_snacks", {}, 0)},
    };
    world.server.edit([&](qbtest::ServerState& s) {
        for (const Seeded& charge : charges) {
            s.addCharge(world.home, charge.member, charge.seed);
        }
        return 0;
    });
    const auto filter = [](const std::function<void(StatisticsFilterDataBuilder&)>& build) {
        return StatisticsFilterData(build);
    };
    const auto place = [](const char* country, const char* province) {
        return LocationResult([&](LocationResultBuilder& l) {
            l.country() = QString::fromUtf8(country);
            l.province() = QString::fromUtf8(province);
        });
    };
    // Each entry is tried alone, and its text names it in a failure. The markers are conditions
    // too: an empty shop asks for charges without one, member 0 for those of nobody in particular,
    // payer 0 for no payer and -111 for any payer.
    const std::vector<std::pair<const char*, StatisticsFilterData>> filters{
        {"at least 30", filter([](auto& f) { f.minMoney() = Money(30); })},
        {"at most 30", filter([](auto& f) { f.maxMoney() = Money(30); })},
        {"12 to 45.50", filter([](auto& f) {
             f.minMoney() = Money(12);
             // The amount has a fraction, so it is parsed from text rather than given as a whole
             // number; parse returns an optional, which is unwrapped here.
             f.maxMoney() = *Money::parse(std::string_view("45.5"));
         })},
        {"a memo word", filter([](auto& f) { f.desc() = QStringLiteral("早饭"); })},
        {"a shop", filter([](auto& f) { f.shop() = QStringLiteral("便利店"); })},
        {"no shop", filter([](auto& f) { f.shop() = QString(); })},
        {"a project", filter([](auto& f) { f.project() = QStringLiteral("装修"); })},
        {"the ledger's currency", filter([](auto& f) { f.currency() = QString(); })},
        {"its code", filter([](auto& f) { f.currency() = QStringLiteral("CNY"); })},
        {"a foreign currency", filter([](auto& f) { f.currency() = QStringLiteral("USD"); })},
        {"a member", filter([&](auto& f) { f.members().add(world.aliceMember); })},
        {"nobody in particular", filter([](auto& f) { f.members().add(0); })},
        {"two members", filter([&](auto& f) {
             // Charges for Bob, for the baby and for both Alice and Bob are in the data, so this
             // shows whether one matching member is enough, as the server decides it.
             f.members().add(world.bobMember);
             f.members().add(world.babyMember);
         })},
        {"a creator", filter([&](auto& f) { f.creatorId() = world.bobMember; })},
        {"a payer", filter([&](auto& f) { f.cashierId() = world.bobMember; })},
        {"no payer", filter([](auto& f) { f.cashierId() = 0; })},
        {"any payer", filter([](auto& f) { f.cashierId() = -111; })},
        {"income", filter([](auto& f) { f.chargeKind() = ChargeKind::income; })},
        {"expense", filter([](auto& f) { f.chargeKind() = ChargeKind::expense; })},
        {"a big category", filter([](auto& f) { f.categoryBigKey() = QStringLiteral("expense_food"); })},
        {"a small category", filter([](auto& f) { f.categoryKey() = QStringLiteral("expense_food_lunch"); })},
        {"a province", filter([&](auto& f) { f.chargeLocation() = place("中国", "广东"); })},
        {"no place", filter([&](auto& f) { f.chargeLocation() = place("", ""); })},
    };
    // The ledger's category tree, as the room holds it once opened.
    ASSERT_TRUE(runTask(registryContext().families->getFamilyCategories(world.home)).has_value());
    const auto room = registryContext().families->roomDirectory().find(world.home);
    ASSERT_TRUE(room->categories().has_value());
    std::vector<ChatMessageItem> stored;
    // The client's copies are made from the server's own messages through the usual conversion, so
    // both sides judge the same charges. Messages that do not convert or carry no charge are
    // passed over.
    for (const nlohmann::ordered_json& message : world.server.messagesOf(world.home)) {
        if (auto item = ChatResponseSendExtension::toChatMessageItem(ChatResponseSend::fromMap(message), room.get());
            item && item->chargeItem()) {
            stored.push_back(*item);
        }
    }
    // A charge lost in the conversion would be missing from every comparison below, so the count
    // is checked first.
    ASSERT_EQ(stored.size(), charges.size());
    for (const auto& [what, shown] : filters) {
        SCOPED_TRACE(what);
        auto controller = make();
        // The range covers all time, which leaves the filter alone to decide. A new controller for
        // each filter keeps the earlier list and filter out of the result.
        controller->initParams(std::nullopt, std::nullopt, StatisticsRangeType::all, shown);
        runTask(controller->loadRemote(true));
        ASSERT_TRUE(controller->chargeList.has_value());
        std::set<QString> listed;
        for (const ChatMessageItem& message : *controller->chargeList) {
            listed.insert(message.guid());
        }
        std::set<QString> taken;
        // Taken from the controller after its load, so it judges by the range and filter now
        // shown.
        const ChargeFilterMatch match = controller->shownMatch();
        for (const ChatMessageItem& message : stored) {
            // The answer has three values. With the category tree loaded and full charges at hand,
            // each condition must be decided, so unknown counts as a failure and not as a no.
            const ChargeFilterMatch::Covered covered = match.covers(message);
            EXPECT_NE(covered, ChargeFilterMatch::Covered::unknown) << message.guid().toStdString();
            if (covered == ChargeFilterMatch::Covered::yes) {
                taken.insert(message.guid());
            }
        }
        // Comparing the sets catches both errors: a charge the client takes and the server does
        // not list, and one it leaves out although the server lists it.
        EXPECT_EQ(taken, listed) << taken.size() << " taken, " << listed.size() << " listed";
    }
}

TEST_F(OverviewWorld, TabsLoadWhatTheyShowOnce) {
    addCharge(2, 1250, utcAt(2024, 3, 5));
    // The option's lambda reads this variable by reference, so a new value switches the tab of the
    // same controller. It is declared before the controller and so outlives it.
    int tab = 2;
    ChargeOverviewController::Options tabs;
    tabs.tabIndex = [&] { return tab; };
    auto controller = make(tabs);
    controller->initParams();
    runTask(controller->loadRemote());
    EXPECT_EQ(sent("/accounting/item/stats"), 1u);
    EXPECT_EQ(sent("/accounting/item/chart"), 1u);
    EXPECT_EQ(sent("/accounting/item/list"), 0u);
    EXPECT_TRUE(controller->charts().has_value());
    // No value at all, rather than an empty list: this tab has not asked for the list yet.
    EXPECT_FALSE(controller->chargeList.has_value());

    tab = 1;
    // The request log is emptied so that the counts below cover the new tab only; the controller
    // keeps the totals and charts it has.
    world.server.http().clearRequests();
    runTask(controller->loadRemote());
    EXPECT_TRUE(world.apiRequests().empty());
    EXPECT_EQ(controller->refreshResult(), RefreshResult::empty);

    tab = 0;
    runTask(controller->loadRemote());
    EXPECT_EQ(sent("/accounting/item/list"), 1u);
    // The load is not forced, so the totals fetched for the first tab are not asked for again when
    // the list tab opens.
    EXPECT_EQ(sent("/accounting/item/stats"), 0u);
    EXPECT_EQ(controller->chargeList->size(), 1u);
}

TEST_F(OverviewWorld, AFailedReloadShowsNoOtherRangesTotals) {
    addCharge(2, 1250, utcAt(2024, 3, 5));
    auto controller = make();
    controller->initParams();
    // Collects the end of every refresh, those between the cases as well.
    std::vector<IndicatorResult> ends;
    QObject::connect(controller.get(), &ChargeOverviewController::refreshFinished,
                     [&](IndicatorResult r) { ends.push_back(r); });
    runTask(controller->loadRemote());
    ASSERT_TRUE(controller->statistics().has_value());
    ASSERT_TRUE(controller->charts().has_value());

    // The range moves on and its reload fails: the totals of March are not shown as April's. The
    // load's result is the list's: failed totals alone leave it to the list.
    struct Case {
        const char* what;
        // The paths that answer with an error envelope during the second load of the case.
        std::vector<const char*> failing;
        // Also the expectation for the charts below: in both cases they arrive or fail together
        // with the list.
        bool listLoaded;
        // What the refresh signal reports at the end; the next field is the state the controller
        // keeps afterwards.
        IndicatorResult refreshEnd;
        RefreshResult result;
    };
    const std::vector<Case> cases{
        {"everything fails", {"/accounting/item/stats", "/accounting/item/list", "/accounting/item/chart"}, false,
         IndicatorResult::fail, RefreshResult::failed},
        {"only the totals fail", {"/accounting/item/stats"}, true, IndicatorResult::success, RefreshResult::success},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The failures of the case before are still set on the server, and the load of the earlier
        // month has to succeed.
        world.server.clearFailures();
        // Goes back to February and loads it, so the controller holds the totals of another range
        // when the load of March fails after the step forward.
        controller->displayDate(StatisticsPageOperateType::previous);
        runTask(controller->loadRemote(true));
        ASSERT_TRUE(controller->statistics().has_value());
        for (const char* path : c.failing) {
            world.server.failWithEnvelope(path, 50001, "busy");
        }
        controller->displayDate(StatisticsPageOperateType::next);
        runTask(controller->loadRemote(true));
        // No figures are better than those of February under the heading of March, and this holds
        // in both cases, since the totals fail in both.
        EXPECT_FALSE(controller->statistics().has_value());
        EXPECT_EQ(controller->refreshResult(), c.result);
        ASSERT_TRUE(controller->chargeList.has_value());
        // After a failed forced load the list is present but empty, unlike a list that has not
        // been loaded, which has no value.
        EXPECT_EQ(controller->chargeList->size(), c.listLoaded ? 1u : 0u);
        EXPECT_EQ(controller->currentPage, 1);
        EXPECT_EQ(controller->charts().has_value(), c.listLoaded);  // a forced load drops them before asking
        // Only the last entry belongs to the failing load; the February load of this case has
        // added one of its own.
        EXPECT_EQ(ends.back(), c.refreshEnd);
    }

    // What the requests answer: the figures, or the failure with the server's call.
    world.server.clearFailures();
    const auto totals = runTask(controller->getStatistics(world.home, controller->rangeType()));
    ASSERT_TRUE(totals);
    EXPECT_TRUE(totals->outTotalMoney().has_value());
    world.server.failWithEnvelope("/accounting/item/chart", 50001, "busy");
    // The failure carries a reason and the call behind it. The call is checked before it is read,
    // and the server's code comes back as text.
    const auto refused = runTask(controller->getCharts(world.home, controller->rangeType()));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().reason(), OverviewError::requestFailed);
    ASSERT_TRUE(refused.error().call());
    EXPECT_EQ(refused.error().call()->code(), QStringLiteral("50001"));
    EXPECT_EQ(ChargeOverviewController::chartsRefreshResult(refused), RefreshResult::failed);
    // A missing answer without a failed request counts as empty, so a page can tell "nothing
    // there" from "could not load".
    EXPECT_EQ(ChargeOverviewController::chartsRefreshResult(
                  OverviewResult<ChargeOverviewResponseCharts>::failure(Failure<OverviewError>(OverviewError::noData))),
              RefreshResult::empty);

    // Retried once the server answers again: the range's totals.
    world.server.clearFailures();
    runTask(controller->loadRemote(true));
    ASSERT_TRUE(controller->statistics().has_value());
    EXPECT_EQ(controller->refreshResult(), RefreshResult::success);

    // A failed load-more keeps the page it had.
    world.server.failWithEnvelope("/accounting/item/list", 50001, "busy");
    // The failure shows in the result only; the row and the page number from the load before it
    // stay.
    runTask(controller->loadMoreData());
    EXPECT_EQ(controller->chargeList->size(), 1u);
    EXPECT_EQ(controller->currentPage, 1);
    EXPECT_EQ(controller->refreshResult(), RefreshResult::failed);
}

// The statistics follow the message events without reloading their list: an edit replaces its row
// (a charge moved out of the range leaves), a delete removes it, another member's charge joins its
// day as the totals count it; a send of a guid the add sheet handed out reloads once, any other does
// not; after closing nothing reaches the controller.
TEST_F(OverviewWorld, MessageEventsChangeRowsInPlaceAndOnlyTheAddSheetsSendReloads) {
    // The message manager and the chat controller are put into the registry before make() runs, so
    // they are there when the statistics controller is built. The scopes hold them there for the
    // length of the test.
    auto messages = std::make_shared<ChatMessageDataManager>(*ServiceRegistry::instance().find<ChatRoomDataManager>());
    ScopedService<ChatMessageDataManager> messagesScope(messages);
    runTask(messages->init(world.alice));
    auto chat = std::make_shared<ChatController>(ServiceRegistry::instance().findShared<ChatRoomDataManager>(), messages,
                                                 nullptr, registryChatPorts());
    ScopedService<ChatController> chatScope(chat);
    const QString first = QString::fromStdString(addCharge(2, 100, utcAt(2024, 3, 5)));
    const QString second = QString::fromStdString(addCharge(2, 200, utcAt(2024, 3, 6)));
    const QString third = QString::fromStdString(addCharge(2, 300, utcAt(2024, 3, 7)));
    auto controller = make();
    // The room events are followed through this controller, so the rest of the test would mean
    // little without it.
    ASSERT_NE(controller->roomController, nullptr);
    controller->initParams();
    // Records the operations told to the screens, in order; it is cleared before each step so that
    // a step sees only its own.
    std::vector<OperationEnum> told;
    QObject::connect(controller.get(), &ChargeOverviewController::operationStream,
                     [&](OperationEnum op) { told.push_back(op); });
    runTask(controller->loadRemote());
    ASSERT_EQ(guidsOf(*controller), (QStringList{third, second, first}));
    const auto room = chat->roomData().find(world.home);
    // Finds a row of the current list by guid and returns a copy, which stays valid when the list
    // is changed afterwards.
    const auto listed = [&](const QString& guid) {
        for (const ChatMessageItem& m : *controller->chargeList) {
            if (m.guid() == guid) {
                return m;
            }
        }
        // The lambda returns a value, so a fatal assertion cannot be used in it; the failure is
        // noted and a bare charge is returned.
        ADD_FAILURE() << "not listed: " << guid.toStdString();
        return chargeMessage(guid, std::nullopt, std::nullopt);
    };
    // Builds a new version of a listed charge that differs in its time alone. The message and the
    // charge inside it are both rebuilt, and the row in the list is not touched.
    const auto movedTo = [&](const QString& guid, const QDateTime& utc) {
        const ChatMessageItem m = listed(guid);
        return m.rebuild([&](ChatMessageItemBuilder& b) {
            b.chargeItem() = m.chargeItem()->rebuild([&](ChatMessageChargeItemBuilder& c) { c.chargeUTCTime() = utc; });
        });
    };
    // The number of list requests so far. The later checks against it show that rows change
    // without the list being fetched again.
    const std::size_t pages = sent("/accounting/item/list");

    // Another member's charge reaches the room: the totals count it, and it joins the list in place.
    const QString fourth = QString::fromStdString(addCharge(2, 250, utcAt(2024, 3, 8)));
    // The charge is on the server only until now. It is fetched as the room's recent messages, and
    // the merge that follows is what sets off the events.
    const auto page = runTask(ChatApi().listMessages({FamilyMessageRequest(world.home, world.aliceMember, 0,
                                                                           MessageDirection::recent)}));
    ASSERT_TRUE(page.status() && page.data());
    told.clear();
    EXPECT_TRUE(chat->merge().processListMessages(page));
    // The figures arrive after the merge returns, so the test waits for them: 1.00 + 2.00 + 3.00 +
    // 2.50 make 8.50. The wait also returns when the condition is not met, which is why the check
    // is repeated after it.
    overviewSettle([&] {
        return controller->statistics() && controller->statistics()->outTotalMoney() == Money::fromUnits(850, 2);
    });
    EXPECT_EQ(controller->statistics()->outTotalMoney(), Money::fromUnits(850, 2));
    EXPECT_EQ(guidsOf(*controller), (QStringList{fourth, third, second, first}));
    EXPECT_EQ(sent("/accounting/item/list"), pages);

    // Edits merged into the room: a row takes its new version in place and the list is sorted; one
    // moved to another month leaves; a batch of nothing listed leaves the list and the screens alone.
    struct EditCase {
        const char* what;
        ChatMessages batch;
        // The guids expected in the list, newest charge first; each case goes on from the list the
        // one before it left.
        QStringList after;
        std::vector<OperationEnum> told;
    };
    // The batches are built here, before any of them is merged, while both charges are still
    // listed. Leaving the month is told to the screens as a delete and not as an edit.
    const std::vector<EditCase> edits{
        {"moved to a later day", {movedTo(first, utcAt(2024, 3, 9))}, {first, fourth, third, second}, {OperationEnum::edit}},
        {"moved out of the month", {movedTo(second, utcAt(2024, 4, 2))}, {first, fourth, third}, {OperationEnum::delete_}},
        {"another ledger's", {chargeMessage(newMessageGuid(), utcAt(2024, 3, 3), 77)}, {first, fourth, third}, {}},
    };
    for (const EditCase& c : edits) {
        SCOPED_TRACE(c.what);
        told.clear();
        chat->merge().updateMessage(room, c.batch);
        overviewSettle([&] { return guidsOf(*controller) == c.after; });
        EXPECT_EQ(guidsOf(*controller), c.after);
        EXPECT_EQ(told, c.told);
    }
    EXPECT_EQ(listed(first).chargeItem()->chargeUTCTime(), utcAt(2024, 3, 9));

    // A deletion of the room removes the row.
    told.clear();
    // The return value is the number of messages removed from the room; the statistics list
    // follows through the event, hence the wait.
    EXPECT_EQ(messages->deleteMessages(*room, {listed(third)}), 1);
    overviewSettle([&] { return !told.empty(); });
    EXPECT_EQ(guidsOf(*controller), (QStringList{first, fourth}));
    EXPECT_EQ(told, std::vector<OperationEnum>{OperationEnum::delete_});
    EXPECT_EQ(sent("/accounting/item/list"), pages);

    // A charge sent with a guid the add sheet did not hand out is ignored; one with the handed-out
    // guid (sent through the send queue, which tells messageAdd) reloads the statistics once.
    sheets->added = OperationValue<bool>{OperationEnum::submit, true};
    ASSERT_TRUE(runTask(controller->clickAddCharge(std::nullopt)));
    ASSERT_EQ(sheets->addCalls.size(), 1u);
    // The sheet is given the guid before the charge exists, which lets the controller recognise
    // the later send as its own.
    const QString handedOut = sheets->addCalls[0].guid;
    EXPECT_EQ(controller->addedGuids, QStringList{handedOut});
    // A copy taken now, because the reload below replaces the list it comes from.
    const ChatMessageChargeItem charge = *listed(first).chargeItem();
    // Sends the same charge under the given guid, so the two sends differ in nothing but the guid.
    const auto sendAs = [&](const QString& guid) {
        ChatMessageItemValues values;
        values.messageType = ChatMessageType::charge;
        values.chargeItem = charge;
        values.isSender = true;
        EXPECT_TRUE(runTask(chat->sendQueue().updateChargeToServer(
            ChatMessageItemExtension::create(world.home, guid, values))));
    };
    told.clear();
    // The unknown guid goes first. Had it caused a reload as well, the count of list requests
    // below would be higher by two, not one.
    sendAs(newMessageGuid());
    sendAs(handedOut);
    overviewSettle([&] { return !told.empty() && told.back() == OperationEnum::loadRemote; });
    // Waits until the room holds the message as sent, so that no part of the send is still under
    // way when the controller is closed. The index is tested before at() uses it.
    overviewSettle([&] { return room->messages()->indexOfGuid(handedOut) >= 0 &&
                                room->messages()->at(room->messages()->indexOfGuid(handedOut)).sendStatus() ==
                                    ChatSendStatus::success; });
    EXPECT_EQ(sent("/accounting/item/list"), pages + 1) << "one reload, for the handed-out guid";
    // The guid is used up by its reload and no longer waited for.
    EXPECT_TRUE(controller->addedGuids.isEmpty());
    EXPECT_TRUE(guidsOf(*controller).contains(handedOut)) << "the page anew, with the send";
    const QStringList reloaded = guidsOf(*controller);

    // Closed: nothing reaches it.
    controller->onClose();
    told.clear();
    // Counted after the closing, so any request for totals from here on would show.
    const std::size_t totals = sent("/accounting/item/stats");
    // Three kinds of event follow: a deleted row, new statistics in the room and an added message
    // with the guid that caused a reload before.
    messages->deleteMessages(*room, {listed(first)});
    room->setStatistics(ChargeOverviewResponseStatistics(), ChargeOverviewStatisticsMap());
    eventBus().fireMessage<XEvent::messageAdd>(handedOut);
    // The condition is never true, so the whole time passes and late events get their chance to
    // arrive before the checks.
    overviewSettle([] { return false; }, 100);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(sent("/accounting/item/stats"), totals);
    EXPECT_EQ(guidsOf(*controller), reloaded);
}

TEST_F(OverviewWorld, AnOvertakenLoadWritesNothing) {
    std::set<std::string> march;
    std::set<std::string> february;
    // The sums tell the months apart: three charges of 10.00 make 30 in March, three of 3.00 make
    // 9 in February.
    for (int i = 0; i < 3; ++i) {
        march.insert(addCharge(2, 1000, utcAt(2024, 3, 3 + i)));
        february.insert(addCharge(2, 300, utcAt(2024, 2, 3 + i)));
    }
    auto controller = make();
    controller->initParams();

    // March's first page answers late; February is asked for meanwhile and answers at once.
    world.server.delayAnswers("/accounting/item/list", std::chrono::milliseconds(600), 1);
    // Started without waiting for its end, so that the second load can overtake it.
    auto slow = StartedTask<void>::start(controller->loadRemote(true));
    // The delay holds for one answer. Waiting until March's request has reached the server makes
    // sure that March gets it and February does not.
    overviewSettle([&] { return sent("/accounting/item/list") == 1; });
    controller->displayDate(StatisticsPageOperateType::previous);
    auto fast = StartedTask<void>::start(controller->loadRemote(true));
    // Both must have ended before anything is checked, as the late answer of March is the one that
    // could overwrite the list.
    overviewSettle([&] { return slow.done() && fast.done(); });
    ASSERT_TRUE(slow.done() && fast.done());
    const QStringList shown = guidsOf(*controller);
    EXPECT_EQ(textSet(shown), february);
    // Three rows as well as the right set: a row listed twice would not show in the set.
    EXPECT_EQ(shown.size(), 3);
    ASSERT_TRUE(controller->statistics().has_value());
    EXPECT_EQ(controller->statistics()->outTotalMoney(), Money(9));
    EXPECT_EQ(controller->refreshResult(), RefreshResult::success);

    // A load-more of February that answers after March's first page is dropped; its footer stops.
    std::vector<IndicatorResult> footer;
    QObject::connect(controller.get(), &ChargeOverviewController::loadMoreFinished,
                     [&](IndicatorResult r) { footer.push_back(r); });
    world.server.delayAnswers("/accounting/item/list", std::chrono::milliseconds(600), 1);
    auto more = StartedTask<void>::start(controller->loadMoreData());
    // The third list request is the load-more, after the first pages of March and February. Only
    // then may the range move on, or the delay could fall on March's page.
    overviewSettle([&] { return sent("/accounting/item/list") == 3; });
    controller->displayDate(StatisticsPageOperateType::next);
    runTask(controller->loadRemote(true));
    // The load-more ends after March is in place, so the checks see whatever its late answer has
    // done.
    overviewSettle([&] { return more.done(); });
    const QStringList after = guidsOf(*controller);
    EXPECT_EQ(textSet(after), march);
    EXPECT_EQ(after.size(), 3);
    // The dropped page does not count: the controller is on the first page of March.
    EXPECT_EQ(controller->currentPage, 1);
    // The footer is told once that the load has ended, with none instead of success or noMore,
    // since its answer says nothing about the list now shown.
    EXPECT_EQ(footer, std::vector<IndicatorResult>{IndicatorResult::none});
}

TEST_F(OverviewWorld, DrillDownsKeepTheScreensFilterUnderTheirOwn) {
    auto controller = make();
    // The screen's own filter has a shop and a member; the filters opened on top of it below set
    // members again and leave the shop alone.
    controller->initParams(local(2024, 3, 15), std::nullopt, StatisticsRangeType::month,
                           StatisticsFilterData([](StatisticsFilterDataBuilder& b) {
                               b.shop() = QStringLiteral("便利店");
                               b.members().add(3);
                           }));
    const StatisticsFilterData share([](StatisticsFilterDataBuilder& b) {
        b.members().add(0);
        b.cashierId() = -111;
    });
    // The same filter is opened twice, first without a range and then with a day of its own, to
    // show where each sheet gets its dates.
    runTask(controller->onStatisticsFilterDialog(share));
    runTask(controller->onStatisticsFilterDialog(share, local(2024, 3, 9), StatisticsRangeType::day,
                                                 QStringLiteral("2024/03/09")));
    ASSERT_EQ(sheets->lists.size(), 2u);
    const auto& screen = sheets->lists[0];
    ASSERT_TRUE(screen.filter.has_value());
    // The two filters are merged by field: the shop comes from the screen, the payer from the new
    // filter, and members are replaced, so the value is "0" and not "3,0".
    EXPECT_EQ(StatisticsFilterDataExtension::toServerMap(*screen.filter).dump(),
              R"({"store":"便利店","members":"0","cashierId":"-111"})");
    EXPECT_EQ(screen.familyId, world.home);
    // Without a range of its own the sheet takes over the screen's month, its label and its
    // current date.
    EXPECT_EQ(screen.rangeType, StatisticsRangeType::month);
    EXPECT_EQ(screen.dateRange, QStringLiteral("2024/03"));
    EXPECT_EQ(at(screen.currentDate), "2024-03-15 00:00");
    const auto& day = sheets->lists[1];
    // Given values replace all three: range type, label and date are those of 9 March.
    EXPECT_EQ(day.rangeType, StatisticsRangeType::day);
    EXPECT_EQ(day.dateRange, QStringLiteral("2024/03/09"));
    EXPECT_EQ(at(day.currentDate), "2024-03-09 00:00");
}
