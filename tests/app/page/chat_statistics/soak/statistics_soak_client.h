#pragma once

// A client of the statistics soak: one user's application on its data folder (the chat controller
// on an event stream of its own, the family controller) with the home ledger's statistics screen
// open on the whole period, perhaps under a filter, its charts loaded before its list. It changes
// charges as the application's own paths do (a send, the editor's queued update, the list's delete)
// and tells what its screen shows: the rows, each day's sums, the totals and the charts.

#include "app/core/model/chat/chat_response_send_extension.h"
#include "app/page/chat_statistics/screen/chat_room_statistics_list.h"
#include "app/page/chat_statistics/screen/chatroom_statistics_page.h"
#include "common/ui/refresh_page/refresh_indicator.h"
#include "tests/app/core/controller/chat/chat_peer.h"
#include "tests/app/page/chat_statistics/controller/overview_world.h"
#include "tests/support/registry_context.h"
#include "tests/support/started_task.h"

#include <QListView>
#include <QScrollBar>
#include <QWheelEvent>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace statistics_soak {

using namespace chat_test;

// The variable that makes a run of the soak's program Alice's peer process.
inline const char* const kSoakPeer = "QB_STATISTICS_SOAK_PEER";

inline std::string cents(const Money& money) {
    return money.toFixed(2).toStdString();
}

class StatsClient {
public:
    struct Setup {
        QString root;
        QString folder;
        qint64 user = 0;
        std::string token;
        qint64 familyId = 0;
        // The screen's filter: "Money >= minCents" when given.
        std::optional<qint64> minCents;
        // Moves the client's time on while it waits (its retries and its stream wait for it).
        std::function<void()> tick;
    };

    explicit StatsClient(Setup setup) : _setup(std::move(setup)) {
        client = std::make_unique<ChatClient>(_setup.root, _setup.folder, _setup.user, _setup.token);
        _chatScope.emplace(unowned(client->chat.get()));
        _families = std::make_shared<FamilyController>(registryFamilyServices());
        _familiesScope.emplace(_families);
        EXPECT_TRUE(runTask(_families->init(_setup.user)));
        EXPECT_TRUE(runTask(_families->loadRemoteFamilies(true)).has_value());
        client->neighbours->families = _families;
        stream = std::make_unique<StreamWiring>(*client);
        auto started = StartedTask<ChatSyncResult<>>::start(client->chat->sync().init());
        EXPECT_TRUE(waitRunning([&] { return started.done() && streamConnected(*stream->sse); })) << "the start";

        ChatroomStatisticsPage::Args args;
        args.familyId = _setup.familyId;
        args.dateRangeType = StatisticsRangeType::all;
        if (_setup.minCents) {
            args.filter = StatisticsFilterData(
                [&](StatisticsFilterDataBuilder& f) { f.minMoney() = Money::fromUnits(*_setup.minCents, 2); });
        }
        page = std::make_unique<ChatroomStatisticsPage>(_families.get(), client->chat.get(), args);
        page->resize(420, 800);
        page->show();
        // The charts first, then the list: both loaded, and both followed from now on.
        page->selectTab(1);
        EXPECT_TRUE(waitRunning([&] { return controller().charts().has_value() && !loading(); })) << "the charts";
        page->selectTab(0);
        EXPECT_TRUE(waitRunning([&] { return controller().chargeList.has_value() && !loading(); })) << "the list";
    }
    ~StatsClient() {
        page.reset();
        client->chat->doLogout();
        flushEvents();
        stream.reset();
        _familiesScope.reset();
        _families.reset();
        _chatScope.reset();
        client.reset();
    }

    ChargeOverviewController& controller() const { return *page->controller(); }
    bool loading() const { return controller().refreshResult() == RefreshResult::loading; }
    bool noMore() const { return page->list()->footerMode() == RefreshIndicatorMode::noMore; }
    bool connected() const { return streamConnected(*stream->sse); }

    // Runs the event loop, the client's time on, until `done` (at most `realMs`); whether it holds.
    bool waitRunning(const std::function<bool()>& done, int realMs = kPeerCapMs) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < realMs) {
            if (_setup.tick) {
                _setup.tick();
            }
            waitUntil(done, 20);
        }
        return done();
    }

    // Scrolls the list to its end as the user does (turning the wheel on at its end); whether a
    // page was asked, and has come.
    bool scroll() {
        if (noMore()) {
            return false;
        }
        QListView* view = page->list()->view();
        QScrollBar* bar = view->verticalScrollBar();
        flushEvents();
        int asked = 0;
        const auto counting = QObject::connect(&controller().refreshResult, &RxBase::changed, [&] {
            asked += controller().refreshResult() == RefreshResult::loading ? 1 : 0;
        });
        if (bar->value() < bar->maximum()) {
            bar->setValue(bar->maximum());
        } else {
            const QPoint at(100, view->viewport()->height() / 2);
            QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view->viewport(), &wheel);
        }
        const bool came = asked > 0 && waitRunning([&] { return !loading(); });
        QObject::disconnect(counting);
        return came;
    }
    // Scrolls on until the list says there is no more; whether it does.
    bool toTheEnd() {
        for (int pages = 0; pages < 30 && !noMore(); ++pages) {
            scroll();
        }
        return noMore();
    }

    // A charge of `money` cents and `kind` (1 income, 2 expense) at `utc`, sent from the room as the
    // input bar sends one; its guid.
    QString add(qint64 money, int kind, const QDateTime& utc) {
        auto room = client->chat->getChatRoomController(_setup.familyId);
        ChatMessageChargeItem charge = testCharge(money, utc);
        if (kind == 1) {
            charge = charge.rebuild([](ChatMessageChargeItemBuilder& b) {
                b.chargeKind() = ChargeKind::income;
                b.categoryKey() = QStringLiteral("income_salary_wage");
                b.categoryName() = QStringLiteral("月薪");
            });
        }
        if (!room || !runTask(room->doSendMessage(charge, QString()))) {
            return {};
        }
        return client->list(_setup.familyId).last().guid();
    }
    // The charge as the server stores it (`stored`: its JSON) changed to `money` cents and, when
    // given, to `utc`, queued as the editor queues it; whether it was taken.
    bool edit(const Json& stored, qint64 money, std::optional<QDateTime> utc) {
        const auto message = read(stored);
        if (!message || !message->chargeItem()) {
            return false;
        }
        const ChatMessageChargeItem changed = message->chargeItem()->rebuild([&](ChatMessageChargeItemBuilder& b) {
            b.chargeMoney() = Money::fromUnits(money, 2);
            if (utc) {
                b.chargeUTCTime() = *utc;
            }
        });
        return bool(runTask(
            client->chat->sendQueue().queueUpdateCharge(changed, message->text().value_or(QString()), *message)));
    }
    // Deletes the stored charge as the list's delete does, and once more as the user does when the
    // first try fails (a connection the server closed while it was down); whether the server took it.
    bool remove(const Json& stored) {
        const auto message = read(stored);
        auto room = client->chat->getChatRoomController(_setup.familyId);
        if (!message || !room) {
            return false;
        }
        for (int tries = 0; tries < 2; ++tries) {
            auto deleting = StartedTask<MessageChangeResult>::start(room->doDelete({*message}));
            if (waitRunning([&] { return deleting.done(); }) && deleting.value()) {
                return true;
            }
        }
        return false;
    }
    // Whether the message `guid` (a send or an edit of this client's) reached the server.
    bool sent(const QString& guid) { return client->statusOf(_setup.familyId, guid) == ChatSendStatus::success; }

    // The stream goes, and comes back: the client hears nothing meanwhile.
    void away() { stream->sse->disconnect(); }
    bool back() {
        runTask(stream->sse->connect(true));
        return waitRunning([&] { return connected(); });
    }

    // What the screen shows: "rows" ("guid=amount" in list order, as the list's rows hold them),
    // "days" (each day's sums from the rows' headers, "yyyy-MM-dd" to "out/in"), "totals" (the
    // header's totals and counts) and "charts" (the charts' record, as JSON text).
    Json state() const {
        const StatisticsListModel* model = page->list()->model();
        Json rows = Json::array();
        std::map<QDate, std::string> days;
        for (int row = 0; row < model->rowCount(); ++row) {
            const ChatMessageItem* message = model->messageAt(row);
            if (message == nullptr || !message->chargeItem()) {
                rows.push_back("?");
                continue;
            }
            rows.push_back(message->guid().toStdString() + "=" + cents(message->chargeItem()->chargeMoney()));
            if (model->isFirstOfDay(row)) {
                const auto sums = model->daySums(row);
                const auto income = sums.find(ChargeKind::income);
                const QDate day = ChatMessageChargeItemExtension::chargeLocalTime(*message->chargeItem()).date();
                days[day] = cents(sums.at(ChargeKind::expense)) + "/" + cents(income != sums.end() ? income->second : Money());
            }
        }
        Json dayTexts = Json::object();
        for (const auto& [day, sums] : days) {
            dayTexts[day.toString(Qt::ISODate).toStdString()] = sums;
        }
        const auto& totals = controller().statistics();
        const auto& charts = controller().charts();
        return Json{{"rows", rows},
                    {"days", dayTexts},
                    {"totals", totals ? totalsText(totals->outTotalMoney(), totals->inTotalMoney(),
                                                   totals->outRowCount().value_or(0), totals->inRowCount().value_or(0))
                                      : std::string("none")},
                    {"charts", charts ? charts->toJson().toStdString() : std::string("none")},
                    {"noMore", noMore()},
                    {"connected", connected()}};
    }
    static std::string totalsText(const std::optional<Money>& out, const std::optional<Money>& in, qint64 outCount,
                                  qint64 inCount) {
        return cents(out.value_or(Money())) + "/" + cents(in.value_or(Money())) + " " + std::to_string(outCount) +
               "/" + std::to_string(inCount);
    }

    std::unique_ptr<ChatClient> client;
    std::unique_ptr<StreamWiring> stream;
    std::unique_ptr<ChatroomStatisticsPage> page;

private:
    std::optional<ChatMessageItem> read(const Json& stored) const {
        return ChatResponseSendExtension::toChatMessageItem(ChatResponseSend::fromMap(stored),
                                                           client->chat->roomData().find(_setup.familyId).get());
    }

    Setup _setup;
    std::optional<ScopedService<ChatController>> _chatScope;
    std::shared_ptr<FamilyController> _families;
    std::optional<ScopedService<FamilyController>> _familiesScope;
};

}  // namespace statistics_soak
