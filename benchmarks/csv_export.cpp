// The CSV export of a year with 100,000 charges (every memo, shop and project filled, some with
// commas and quotes), streamed to a file row by row as the export does (the goal is under 1 s).
// The counter peak_growth_kB is how much the process's peak memory rose while the file was written:
// the rows go out one by one, so it stays flat from 10,000 to 100,000 charges.
#include "app/core/room/chat_room.h"
#include "app/page/chat_statistics/tables/charge_overview_csv.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/storage/storage_util.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <qcoro/qcorotask.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

// The process's peak resident memory so far, in kB (0 where /proc is missing).
qint64 peakResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').front().toLongLong();
        }
    }
    return 0;
}

ChatMessages csvExportCharges(int count) {
    std::mt19937 random(11);
    std::uniform_int_distribution<qint64> second(0, 365LL * 24 * 3600 - 1);
    std::uniform_int_distribution<qint64> cents(1, 200000);
    const QDateTime yearStart(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc());
    const QString memos[] = {QStringLiteral("早餐 豆浆"), QStringLiteral("lunch, with \"Bob\""),
                             QStringLiteral("=taxi"), QStringLiteral("two\nlines")};
    ChatMessages list;
    list.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        ChatMessageChargeItemValues charge;
        charge.chargeKind = i % 5 == 0 ? ChargeKind::income : ChargeKind::expense;
        charge.chargeMoney = Money::fromUnits(cents(random), 2);
        charge.chargeUTCTime = yearStart.addSecs(second(random));
        charge.categoryKey = QStringLiteral("expense_food_breakfast");
        charge.chargeDesc = memos[i % 4];
        charge.chargeShop = QStringLiteral("便利店");
        charge.chargeProject = QStringLiteral("家用");
        charge.chargeEquation = QStringLiteral("10+2.5");
        ChatMessageItemValues values;
        values.msgId = i + 1;
        values.messageType = ChatMessageType::charge;
        values.chargeItem = ChatMessageChargeItemExtension::create(charge);
        list.push_back(ChatMessageItemExtension::create(12, QStringLiteral("g%1").arg(i), values));
    }
    return list;
}

void BM_CsvExportStreamed(benchmark::State& state) {
    LocaleMessages::setup(QStringLiteral("zh"));
    QTemporaryDir dir;
    QCoro::waitFor(StorageUtil::initAsync(dir.filePath(QStringLiteral("boxes"))));
    {
        const auto box = [](const char* name) { return QCoro::waitFor(StorageUtil::openAsync(QLatin1String(name))); };
        const auto room = std::make_shared<ChatRoom>(12, box("room_values"), box("room_category"), box("room_family"));
        ChargeOverviewCsv::Source source;
        source.familyName = QStringLiteral("家");
        source.rangeText = QStringLiteral("2024");
        source.chargeList = csvExportCharges(int(state.range(0)));
        source.room = room.get();
        const QString path = dir.filePath(QStringLiteral("export.csv"));
        const qint64 peakBefore = peakResidentKb();
        for (auto _ : state) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || !ChargeOverviewCsv::write(source, false, &file)) {
                state.SkipWithError("the file was not written");
                break;
            }
        }
        state.counters["peak_growth_kB"] = double(peakResidentKb() - peakBefore);
        state.counters["file_MB"] = double(QFile(path).size()) / (1 << 20);
    }
    StorageUtil::shutdown();
}
BENCHMARK(BM_CsvExportStreamed)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
