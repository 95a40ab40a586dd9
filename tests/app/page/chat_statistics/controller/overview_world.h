#pragma once

// The statistics controller against the loopback server with the fake clock: Alice signed in, her
// ledgers known to a family controller of the test's own, the sheets played by the test.

#include "tests/support/registry_context.h"
#include "app/core/controller/family_controller.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/generated/l10n.h"
#include "app/page/chat_statistics/controller/charge_overview_controller.h"
#include "app/page/chat_statistics/controller/statistics_sheets.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/storage/storage_util.h"
#include "tests/app/core/network_api/api_call_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/started_task.h"
#include "common/utils/runtime/service_registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimeZone>

#include <functional>
#include <memory>

// Runs the event loop until `done` holds (`mostMs` of real time at most).
inline void overviewSettle(const std::function<bool()>& done, int mostMs = 10000) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < mostMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The sheets as a test plays them: the add sheet answers `added`, the list sheet records its request.
struct RecordingSheets : StatisticsSheets {
    QCoro::Task<std::optional<OperationValue<bool>>> showChargeAddDialog(std::optional<ChatMessageChargeItem> charge,
                                                                         qint64 familyId, QString guid) override {
        addCalls.push_back({charge, familyId, guid});
        co_return added;
    }
    QCoro::Task<void> showChargeListDialog(StatisticsListSheetRequest request) override {
        lists.push_back(std::move(request));
        co_return;
    }
    struct AddCall {
        std::optional<ChatMessageChargeItem> charge;
        qint64 familyId = 0;
        QString guid;
    };
    std::optional<OperationValue<bool>> added;
    std::vector<AddCall> addCalls;
    std::vector<StatisticsListSheetRequest> lists;
};

// A user's ledgers as the statistics controller finds them: storage on a fresh folder, a room data
// manager and a family controller of the test's own, loaded from the server for `userId`.
class OverviewLedgers {
public:
    explicit OverviewLedgers(qint64 userId) {
        EXPECT_TRUE(dir.isValid());
        runTask(StorageUtil::initAsync(dir.path()));
        EXPECT_TRUE(runTask(families->init(userId)));
        EXPECT_TRUE(runTask(families->loadRemoteFamilies(true)).has_value());
    }
    ~OverviewLedgers() {
        familiesScope.reset();
        families.reset();
        runTask(ServiceRegistry::instance().find<ChatRoomDataManager>()->flushCache());
        overviewSettle([] { return true; });
        EXPECT_TRUE(runTask(StorageUtil::flushAll()));
        StorageUtil::shutdown();
    }
    OverviewLedgers(const OverviewLedgers&) = delete;
    OverviewLedgers& operator=(const OverviewLedgers&) = delete;

private:
    QTemporaryDir dir;
    ScopedService<ChatRoomDataManager> manager{std::make_shared<ChatRoomDataManager>()};
    std::shared_ptr<FamilyController> families = std::make_shared<FamilyController>(registryFamilyServices());
    std::optional<ScopedService<FamilyController>> familiesScope{std::in_place, families};
};

inline void overviewLanguage() {
    LocaleMessages::setup(QStringLiteral("zh"));
    S::load(CatalogueLocale{QStringLiteral("zh"), std::nullopt, std::nullopt});
}

class OverviewWorld : public ::testing::Test {
public:
    OverviewWorld() {
        overviewLanguage();
        world.server.http().clearRequests();
    }

    std::unique_ptr<ChargeOverviewController> make(ChargeOverviewController::Options options = {},
                                                   std::optional<qint64> ledger = std::nullopt) {
        const AppContext services = registryContext();
        const qint64 id = ledger.value_or(world.home);
        // The ledger's listed room, as the statistics screens hand it.
        std::shared_ptr<ChatRoom> room = listedOnly(services.families->roomDirectory().find(id));
        return std::make_unique<ChargeOverviewController>(
            services.families, services.chat, id, std::move(room), [](const std::function<void()>& fn) { fn(); },
            std::move(options));
    }

    // A charge of the home ledger at a UTC time; answers its guid.
    std::string addCharge(int kind, qint64 cents, const QDateTime& utc, std::vector<qint64> members = {}) {
        return world.server.edit([&](qbtest::ServerState& s) {
            const qint64 msgId =
                s.addCharge(world.home, world.aliceMember, qbtest::ChargeSeed::of(kind, cents, "expense_food", utc, members));
            return s.ledger(world.home)->message(msgId)->guid();
        });
    }

    // The decoded query of the last request to `path`: "name=value&...".
    std::string lastQuery(const std::string& path) {
        const auto requests = world.requestsTo(path);
        if (requests.empty()) {
            return "(none)";
        }
        std::string out;
        for (const auto& [name, value] : requests.back().query) {
            if (name == "timestamp") {
                break;  // the signature's own entries follow
            }
            out += (out.empty() ? "" : "&") + name + "=" + value;
        }
        return out;
    }
    std::size_t sent(const std::string& path) { return world.requestsTo(path).size(); }

    static QStringList guidsOf(const ChargeOverviewController& c) {
        QStringList out;
        for (const auto& m : c.chargeList.value_or(std::vector<ChatMessageItem>{})) {
            out << m.guid();
        }
        return out;
    }

    // Local time in the test's zone.
    FakeClock clock{QDateTime(QDate(2024, 3, 15), QTime(12, 0))};
    api_test::ApiWorld world;
    OverviewLedgers ledgers{world.alice};
    std::shared_ptr<RecordingSheets> sheets = std::make_shared<RecordingSheets>();
    ScopedService<StatisticsSheets> sheetsScope{sheets};
};

// Values the statistics controller tests build their charges and read their times with.
inline QString at(const QDateTime& value) {
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}
inline QString at(const std::optional<QDateTime>& value) {
    return value ? at(*value) : QStringLiteral("none");
}

inline QDateTime local(int y, int mo, int d, int h = 0, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

inline QDateTime utcAt(int y, int mo, int d, int h = 4, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

inline ChatMessageItem chargeMessage(const QString& guid, std::optional<QDateTime> utc, std::optional<qint64> msgId,
                              ChargeKind kind = ChargeKind::expense, const char* money = "1") {
    ChatMessageItemValues values;
    values.msgId = msgId;
    if (utc) {
        ChatMessageChargeItemValues charge;
        charge.chargeKind = kind;
        charge.chargeMoney = *Money::parse(std::string_view(money));
        charge.chargeUTCTime = *utc;
        values.chargeItem = ChatMessageChargeItemExtension::create(charge);
        values.messageType = ChatMessageType::charge;
    }
    return ChatMessageItemExtension::create(1, guid, values);
}
