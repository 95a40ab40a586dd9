/*
 * Builds one charge in two forms that belong together: detailMessage makes the message a page is
 * opened with, and detailAnswer the server's reply for the same ids. A test changes DetailValues,
 * passes the message and shownRoom to a page, and calls settle so that queued work runs before it
 * checks anything. To control loading it gives the page the loader of a HeldLoads, waits for an
 * entry in `pending` and answers it, in whatever order it needs. The loader writes into its
 * HeldLoads, so that object has to outlive the page.
 */
#pragma once

// The charge detail page's tests: a charge of ledger 12 with the parts a test asks for, the server's
// answer for it, and the fixture with its rooms, fake clock and recorded toasts.

#include "app/core/controller/user_controller.h"
#include "app/page/charge/change_log/charge_change_log_view.h"
#include "app/page/charge/detail/charge_detail_rules.h"
#include "app/page/charge/detail/charge_details_page.h"
#include "app/router/route_map.h"
#include "app/page/widgets/weather_widget.h"
#include "common/ui/medias/gallery/hero_widget.h"
#include "common/ui/medias/gallery/image_gallery.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/refresh_page/pull_to_refresh.h"
#include "common/ui/router/page_route.h"
#include "common/ui/router/page_stack.h"
#include "common/utils/clipboard/clipboard_util.h"
#include "common/utils/config/package_info_util.h"
#include "tests/app/core/model/model_fixture.h"
#include "tests/server/loopback_server.h"
#include "tests/support/env_scope.h"
#include "tests/support/look_grabs.h"
#include "tests/support/os_scope.h"
#include "tests/support/recording_launcher.h"
#include "tests/support/recording_toast.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/stack_window.h"
#include "tests/support/started_task.h"
#include "tests/support/task_runner.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/signal_latch.h"
#include "common/utils/storage/loose_value_json.h"

#include <QCoreApplication>
#include <QThread>
#include <QLabel>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>


namespace detail_page_test {

using DetailJson = nlohmann::ordered_json;

// The clipboard of the test: remembers what was put there.
class DetailClipboard : public SystemClipboard {
public:
    // Replaces the text held before, so a test that wants to see a second copy has to clear it in
    // between.
    void setText(const QString& text) override { held = text; }
    QString text() const override { return held; }
    QString held;
};

// The defaults describe a saved expense of 12.50 that the viewer, member 7, recorded. An empty id,
// an empty picture list or an unset optional leaves that part out of the message.
struct DetailValues {
    ChargeKind kind = ChargeKind::expense;
    const char* money = "12.50";
    // Adds 2 USD at a rate of 6.25, which gives 12.50 and so agrees with the default `money`. A
    // test that changes `money` no longer has matching amounts.
    bool foreign = false;
    // Brings a short weather record along with the location; `weather`, when set, takes its place.
    bool place = false;
    std::optional<CommonResponseWeather> weather;
    // Independent of `creator`. A charge recorded by somebody else needs both changed, for example
    // false here and 8 there.
    bool isSender = true;
    qint64 creator = 7;
    // Minutes east of UTC: with 480 the charge's 04:00 UTC reads 12:00 on its creator's clock,
    // with -240 it reads 00:00.
    std::optional<qint64> zone = 480;
    std::optional<qint64> serverStatus;
    QString dbId = QStringLiteral("d-31");
    QStringList images;
    // Matched to `images` by index and ignored while `images` is empty.
    QList<std::optional<QString>> thumbs;
    // Deliberately not in the ledger's order, and 42 is a member the ledger does not know, so a
    // page that printed this list as it stands would be noticed.
    std::vector<qint64> members{8, 7, 42};
};

// A charge of ledger 12 with every optional part the values ask for.
inline ChatMessageItem detailMessage(const DetailValues& v = {}) {
    const ChatMessageChargeItem charge([&](ChatMessageChargeItemBuilder& b) {
        // The charge, client and server times are one minute apart, 04:00, 04:01 and 04:02 UTC, so
        // the minute tells which of them a row shows.
        b.chargeUTCTime() = QDateTime(QDate(2024, 7, 1), QTime(4, 0), Qt::UTC);
        b.chargeKind() = v.kind;
        b.chargeMoney() = money(v.money);
        b.categoryKey() = QStringLiteral("expense_food_breakfast");
        b.categoryName() = QStringLiteral("早餐");
        b.chargeDesc() = QStringLiteral("豆浆 & 油条");
        b.chargeShop() = QStringLiteral("永和");
        b.chargeMembers() = ImmutableList<qint64>(v.members);
        b.chargeCashier() = 8;
        if (v.foreign) {
            b.foreignCurrency() = ChargeCurrency([](ChargeCurrencyBuilder& c) {
                c.code() = QStringLiteral("USD");
                c.money() = money("2");
                c.equation() = QStringLiteral("1+1");
                c.rate() = Decimal::parse(QStringView(u"6.25")).value();
            });
        }
        if (v.place) {
            b.chargeLocation() = LocationResult([](LocationResultBuilder& l) {
                l.latitude() = 39.90421;
                l.longitude() = 116.40739;
                l.altitude() = 43.6;
                l.country() = QStringLiteral("中国");
                l.province() = QStringLiteral("北京市");
                l.city() = QStringLiteral("北京市");
                l.district() = QStringLiteral("东城区");
            });
            b.chargeWeather() = CommonResponseWeather([](CommonResponseWeatherBuilder& w) {
                w.text() = QStringLiteral("晴");
                w.temperature() = QStringLiteral("28");
            });
        }
        // Has to come after the `place` block, which sets a weather of its own; the later
        // assignment wins.
        if (v.weather) {
            b.chargeWeather() = *v.weather;
        }
        if (!v.images.isEmpty()) {
            b.chargeImages() = ImmutableList<QString>(std::vector<QString>(v.images.begin(), v.images.end()));
            b.chargeThumbImages() = ImmutableList<std::optional<QString>>(
                std::vector<std::optional<QString>>(v.thumbs.begin(), v.thumbs.end()));
        }
    });
    ChatMessageItemValues values;
    values.messageType = ChatMessageType::charge;
    values.chargeItem = charge;
    values.isSender = v.isSender;
    values.creator = ChatMember([&](ChatMemberBuilder& b) { b.memberId() = v.creator; });
    values.clientTimezone = v.zone;
    values.clientUTCDate = QDateTime(QDate(2024, 7, 1), QTime(4, 1), Qt::UTC);
    values.serverUTCDate = QDateTime(QDate(2024, 7, 1), QTime(4, 2), Qt::UTC);
    values.serverStatus = v.serverStatus;
    if (!v.dbId.isEmpty()) {
        values.dbId = v.dbId;
    }
    // These ids, with ledger 12 and guid g-31, are the ones detailAnswer uses, so its answer
    // belongs to this charge.
    values.msgId = 31;
    return ChatMessageItemExtension::create(12, QStringLiteral("g-31"), values);
}

// The server's answer for a charge: the message as the server keeps it.
inline ApiResponse<ChatResponseSend> detailAnswer(const char* money, const char* memo) {
    // The times are wall clock in zone 480, so 12:02 here is the 04:02 UTC of detailMessage. The
    // two updates run from the newer, message 32, to the older, message 31.
    const DetailJson record = DetailJson::parse(R"({"id":"d-31","guid":"g-31","msgId":31,"familyId":12,"memId":7,
        "clientTimezone":480,"serverDate":"2024/07/01 12:02:00","clientDate":"2024/07/01 12:01:00","loadDataType":5,
        "loadData":{"accountingItem":{"type":2,"categoryKey":"expense_food_breakfast","categoryName":"早餐",
        "itemDate":"2024/07/01 12:00:00","imageKeyList":[]}},
        "updates":[{"msgId":32,"memId":8,"serverDate":"2024/07/02 08:00:00","loadData":{"updateMessage":{"loadData":
          {"accountingItem":{"type":2,"money":13,"imageKeyList":[]}}}}},
         {"msgId":31,"memId":7,"serverDate":"2024/07/01 12:02:00","loadData":{"updateMessage":{"loadData":
          {"accountingItem":{"type":2,"money":12.5,"imageKeyList":[]}}}}}]})");
    DetailJson json = record;
    // Parsed as JSON, so "20" becomes the number 20; text that is not valid JSON throws. The memo
    // is stored as a string without parsing.
    json["loadData"]["accountingItem"]["money"] = DetailJson::parse(money);
    json["loadData"]["accountingItem"]["desc"] = memo;
    return ApiResponse<ChatResponseSend>(true, QStringLiteral("0"), QString(), ChatResponseSend::fromMap(json));
}

class DetailPageTest : public ModelTest {
protected:
    // The base fixture is set up first and torn down last, so the look support runs while it is in
    // place.
    void SetUp() override {
        ModelTest::SetUp();
        LookGrabs::setUp();
    }
    void TearDown() override {
        LookGrabs::tearDown();
        ModelTest::TearDown();
    }

    // The room of ledger 12 the test made (none before `addRoom`), as the page's opener hands it.
    std::shared_ptr<const ChatRoomInfo> shownRoom() const { return directory->rooms.value(12); }

    // Lets the page's first-frame load and queued taps run.
    static void settle() {
        // Handling one event may queue another, and the repeated rounds let such short chains
        // finish. No time is waited for, so work that depends on a timer or the network may still
        // be open afterwards.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    }


    // Loads that wait until the test answers them, each on its own.
    struct HeldAnswer {
        SignalLatch answered;
        std::optional<ApiResponse<ChatResponseSend>> value;
        void set(ApiResponse<ChatResponseSend> answer) {
            // Stored before the latch is settled, because the waiting load reads `value` without a
            // check as soon as it resumes.
            value = std::move(answer);
            answered.settle();
        }
    };
    // `ids` and `pending` grow together: entry n of each belongs to the nth load the page started.
    struct HeldLoads {
        std::vector<std::shared_ptr<HeldAnswer>> pending;
        QStringList ids;
        ChargeDetailsPage::Loader loader() {
            // The entry is added before the wait, so the test can find it while the load is
            // suspended. After the wait only `answer` is used, which the coroutine shares with
            // `pending`.
            return [this](QString id) -> QCoro::Task<ChargeDetailsPage::Loaded> {
                ids << id;
                auto answer = std::make_shared<HeldAnswer>();
                pending.push_back(answer);
                co_await answer->answered.wait();
                // As the chat controller answers: the charge, or the failed call.
                const ApiResponse<ChatResponseSend>& response = *answer->value;
                // An answer that reports success but carries no data counts as a failure too.
                if (!response.status() || !response.data()) {
                    co_return ChargeDetailsPage::Loaded::failure(
                        Failure<ChatLoadError>(ChatLoadError::requestFailed, response));
                }
                co_return *response.data();
            };
        }
    };

    ScopedRecordingToast toasts;
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)})};
};

}  // namespace detail_page_test
