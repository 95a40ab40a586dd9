// The statistics calls as the server receives them, and their answers read back.

#include "app/core/network_api/overview/charge_overview_api.h"
#include "app/generated/l10n.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/runtime/loading_indicator.h"
#include "tests/app/core/network_api/api_call_fixture.h"

#include <QTimeZone>

using namespace api_test;

namespace {

// The message set and the catalogue follow the language together, as a language switch does.
void overviewTestLanguage(const char* code) {
    // Both stores have to change together, because texts come from each of them.
    LocaleMessages::setup(QString::fromLatin1(code));
    S::load(CatalogueLocale{QString::fromLatin1(code), std::nullopt, std::nullopt});
}

const QDateTime kMarchFirst(QDate(2024, 3, 1), QTime(0, 0));
const QDateTime kMarchLast(QDate(2024, 3, 31), QTime(0, 0));
// The two dates above as they appear in a query: slashes are percent-encoded as %2F, and a plain
// hyphen joins start and end.
const std::string kMarch = "2024%2F03%2F01-2024%2F03%2F31";

std::string id(qint64 value) {
    return std::to_string(value);
}

// Two charges of March in the home ledger, one of them deleted.
void marchCharges(ApiWorld& w) {
    w.server.edit([&](qbtest::ServerState& s) {
        // 04:00 UTC on the 10th is far from both ends of the month, so the charges stay in March
        // in any time zone.
        const QDateTime noon(QDate(2024, 3, 10), QTime(4, 0), QTimeZone::utc());
        s.addCharge(w.home, w.aliceMember, qbtest::ChargeSeed::of(2, 2500, "expense_food", noon));
        const qint64 gone = s.addCharge(w.home, w.bobMember, qbtest::ChargeSeed::of(2, 900, "expense_food", noon));
        // Marks the stored message as deleted but leaves it in the ledger, so that a list asking
        // for deleted charges can still find it.
        s.ledger(w.home)->message(gone)->send["status"] = qbtest::message_status::deleted;
    });
}

// Amounts from 100 up, of two members, expenses, in a big category the tree does not name.
StatisticsFilterData filter(const ApiWorld& w) {
    // Member ids come from the world passed in, so the filter has to be built for the same world
    // that the request is checked against.
    return StatisticsFilterData([&](StatisticsFilterDataBuilder& b) {
        b.minMoney() = Money::fromUnits(100, 0);
        b.members().add(w.aliceMember).add(w.bobMember);
        b.chargeKind() = ChargeKind::expense;
        // Only the name is set. The category therefore has no key to send, and the expected query
        // has no category parameter.
        b.categoryBig() = ChargeResponseCategoryItem([](ChargeResponseCategoryItemBuilder& c) {
            c.categoryName() = QStringLiteral("没有键");
        });
    });
}

}  // namespace

// Each case holds a label, the call, the request expected from it and, where needed, a step that
// prepares the world first. The expected request is built by a function because its ids are known
// only once a world exists.
TEST(ChargeOverviewApiTest, EveryCallSendsTheServersFormAndReadsItsAnswer) {
    overviewTestLanguage("zh");
    const ChargeOverviewApi api;
    const std::vector<ApiCase> cases{
        {"getStatistics of a month sends it as custom dates",
         [&](ApiWorld& w) {
             // The total is 2500 and not 3400: the deleted charge of 900 is left out of the
             // statistics.
             auto r = runTask(api.getStatistics(w.home, StatisticsRangeType::month, kMarchFirst, kMarchLast));
             if (r.status()) {
                 EXPECT_EQ(r.data()->outTotalMoney(), Money::fromUnits(2500, 2));
             }
             return r;
         },
         [](const ApiWorld& w) {
             // A month is not sent as a range type of its own: it goes out as type 4 with explicit
             // dates, as do the week and custom ranges below.
             return get("/accounting/item/stats", "familyId=" + id(w.home) + "&dateRangeType=4&dateRange=" + kMarch);
         },
         marchCharges},
        {"getStatistics of all time sends an empty range",
         [&](ApiWorld& w) { return runTask(api.getStatistics(w.home, StatisticsRangeType::all)); },
         [](const ApiWorld& w) {
             // All time is the exception, with type 0 and no dates. The dateRange parameter is
             // still present, only without a value.
             return get("/accounting/item/stats", "familyId=" + id(w.home) + "&dateRangeType=0&dateRange=");
         }},
        {"getStatistics of a week with a filter; the filter's null key is left out",
         [&](ApiWorld& w) {
             // An invalid QTime beside a valid date makes QDateTime take midnight; only the dates
             // reach the query anyway.
             return runTask(api.getStatistics(w.home, StatisticsRangeType::week, QDateTime(QDate(2024, 3, 4), QTime()),
                                              QDateTime(QDate(2024, 3, 10), QTime()), filter(w)));
         },
         [](const ApiWorld& w) {
             // The amount 100 is sent as 100.0, and the two member ids share one parameter, joined
             // by an encoded comma.
             return get("/accounting/item/stats", "familyId=" + id(w.home) +
                                                      "&dateRangeType=4&dateRange=2024%2F03%2F04-2024%2F03%2F10"
                                                      "&minMoney=100.0&members=" +
                                                      id(w.aliceMember) + "%2C" + id(w.bobMember) + "&chargeKind=2");
         }},
        {"getStatistics from a start date only",
         [&](ApiWorld& w) {
             return runTask(api.getStatistics(w.home, StatisticsRangeType::custom, kMarchFirst, std::nullopt));
         },
         [](const ApiWorld& w) {
             // An open end leaves the hyphen in place with nothing after it.
             return get("/accounting/item/stats",
                        "familyId=" + id(w.home) + "&dateRangeType=4&dateRange=2024%2F03%2F01-");
         }},
        {"getCharts",
         [&](ApiWorld& w) {
             auto r = runTask(
                 api.getCharts(kMarchFirst, kMarchLast, w.home, std::nullopt, StatisticsRangeType::month, 8));
             if (r.status()) {
                 EXPECT_TRUE(r.data().has_value());
             }
             return r;
         },
         [](const ApiWorld& w) {
             // The 8 passed last in the call arrives as timeZone, after the range.
             return get("/accounting/item/chart",
                        "familyId=" + id(w.home) + "&dateRangeType=4&dateRange=" + kMarch + "&timeZone=8");
         },
         marchCharges},
        {"list without a status",
         [&](ApiWorld& w) {
             auto r = runTask(
                 api.list(kMarchFirst, kMarchLast, w.home, std::nullopt, 1, StatisticsRangeType::month, 50));
             if (r.status()) {
                 // Two charges were added, but without a status the deleted one is neither listed
                 // nor counted in the total.
                 EXPECT_EQ(r.data()->size(), 1);
                 EXPECT_EQ(r.page()->total, 1);
             }
             return r;
         },
         [](const ApiWorld& w) {
             // The page number 1 is sent unchanged as offset, and 50 as size.
             return get("/accounting/item/list",
                        "familyId=" + id(w.home) + "&dateRangeType=4&dateRange=" + kMarch + "&offset=1&size=50");
         },
         marchCharges},
        {"list of deleted charges",
         [&](ApiWorld& w) {
             auto r = runTask(api.list(kMarchFirst, kMarchLast, w.home, std::nullopt, 1, StatisticsRangeType::month,
                                       50, qbtest::message_status::deleted));
             if (r.status()) {
                 // The same two charges as before; this time the deleted one is the single match.
                 EXPECT_EQ(r.data()->size(), 1);
             }
             return r;
         },
         [](const ApiWorld& w) {
             // The deleted status travels as 99 and sits between the ledger id and the range.
             return get("/accounting/item/list", "familyId=" + id(w.home) + "&status=99&dateRangeType=4&dateRange=" +
                                                     kMarch + "&offset=1&size=50");
         },
         marchCharges},
        {"adminStats of an administrator",
         [&](ApiWorld&) { return runTask(api.adminStats(ChargeOverviewApi::serviceAdminType)); },
         [](const ApiWorld&) { return get("/accounting/item/adminStats"); },
         [](ApiWorld& w) { w.signInAs(w.admin, w.adminToken); }},
    };
    // The cases hold references to api, so they have to run while it is still in scope. The last
    // one signs in as the administrator first, since the server refuses that call to others.
    runApiCases(cases);
}

// There are two barriers: the type passed in is checked before anything is sent, and the server
// checks the signed-in user for itself.
TEST(ChargeOverviewApiTest, AdminStatsIsRefusedLocallyAndByTheServer) {
    ApiWorld world;
    const ChargeOverviewApi api;

    // Not an administrator by the profile: nothing is sent and nothing shown.
    const auto local = runTask(api.adminStats(0));
    EXPECT_FALSE(local.status());
    // The local refusal carries the code -1, so a caller gets an ordinary failed response to
    // handle.
    EXPECT_EQ(local.code(), QStringLiteral("-1"));
    EXPECT_TRUE(world.apiRequests().empty());
    EXPECT_TRUE(world.toasts->shown.empty());

    // A profile that claims the type does not get past the server.
    EXPECT_FALSE(runTask(api.adminStats(ChargeOverviewApi::serviceAdminType)).status());
}

TEST(ChargeOverviewApiTest, FailedStatisticsAreAnsweredNeverShown) {
    ApiWorld world;
    const ChargeOverviewApi api;
    world.server.failWithEnvelope("/accounting/item/stats", 40099, "不行");
    const auto response = runTask(api.getStatistics(world.home, StatisticsRangeType::all));
    // The error text joins the code and the message of the server's answer, here 40099 and its two
    // characters.
    EXPECT_EQ(response.errorMessage(), QStringLiteral("[40099]: 不行"));
    EXPECT_TRUE(world.toasts->shown.empty());
}

// The charts come under the loading overlay only when the screen asks for it.
TEST(ChargeOverviewApiTest, ChartsShowTheLoadingOverlayOnlyWhenAsked) {
    // Counts the calls instead of drawing anything, so the test can tell a missing hide from a
    // missing show.
    struct CountingLoading : LoadingIndicator {
        void showLoading() override { ++shown; }
        void hideLoading() override { ++hidden; }
        int shown = 0;
        int hidden = 0;
    };
    ApiWorld world;
    const ChargeOverviewApi api;
    CountingLoading loading;
    // Declared after loading, so the registration ends before the object it points to is
    // destroyed.
    ScopedService<LoadingIndicator> loadingScope(&loading);

    EXPECT_TRUE(runTask(api.getCharts(kMarchFirst, kMarchLast, world.home, std::nullopt, StatisticsRangeType::month, 8))
                    .status());
    // Without the last argument the call must leave the overlay alone, even though it succeeds.
    EXPECT_EQ(loading.shown, 0);

    EXPECT_TRUE(runTask(api.getCharts(kMarchFirst, kMarchLast, world.home, std::nullopt, StatisticsRangeType::month, 8,
                                      true))
                    .status());
    // The counters still stood at zero before this call, so one show and one hide both belong to
    // it and form a pair.
    EXPECT_EQ(loading.shown, 1);
    EXPECT_EQ(loading.hidden, 1);
}
