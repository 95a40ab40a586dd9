#include "app/page/chat_statistics/tables/charge_overview_csv.h"

#include "app/core/data_manager/chat_room.h"
#include "app/core/model/chat/chat_message_charge_item.h"
#include "app/generated/l10n.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/toast/toast_utils.h"
#include "common/utils/files/csv_writer.h"
#include "common/utils/files/file_util.h"
#include "common/utils/logger/log.h"
#include "common/utils/media/file_dialogs.h"

#include <QSaveFile>

namespace {

// The creator cell: the ledger's member with the creator's member id, else the creator the message
// carries.
QString creatorName(const ChatMessageItem& message, const ChatRoom* room) {
    const auto& creator = message.creator();
    if (room != nullptr && creator) {
        if (const auto member = room->getMember(creator->memberId()); member && member->name()) {
            return *member->name();
        }
    }
    return creator ? creator->name().value_or(QString()) : QString();
}

void appendAll(CsvRows& rows, const CsvRows& more) {
    rows.append(more);
}

}  // namespace

QStringList ChargeOverviewCsv::subjectList(const Source& source) {
    return {source.familyName, source.rangeText, source.filterText.value_or(S::current()->exportNoFilter())};
}

QString ChargeOverviewCsv::subjectFileName(const Source& source, const QDateTime& now) {
    const QString stem = subjectList(source).join(QLatin1Char('_')) + QLatin1Char('_') +
                         now.toString(QStringLiteral("yyyyMMddHHmm"));
    return FileUtil::safeFileStem(stem);
}

CsvRows ChargeOverviewCsv::rows(const Source& source, bool withCharts) {
    const auto texts = S::current();
    CsvRows rows;
    rows.append(subjectList(source));
    if (withCharts) {
        const ChargeOverviewResponseCharts charts = source.charts.value_or(ChargeOverviewResponseCharts());
        const ChatRoom* room = source.room;
        const QHash<QString, QString> names = ChargeOverviewResponseChartsExtension::chartCategoryNames(charts);
        const auto section = [&](const QString& title) {
            rows.append(QStringList());
            rows.append({title});
        };
        using Option = ChargePanelAboveOption;
        const auto expense = ChargeKind::expense;
        const auto income = ChargeKind::income;

        section(texts->statisticsTime());
        appendAll(rows, chargeOverviewChartsDayCsvTable(charts.byDayList()));
        section(texts->statisticsCategory1());
        appendAll(rows, chargeOverviewChartsCategoryCsvTable(names, expense, charts.byCategoryOutList(), room));
        appendAll(rows, chargeOverviewChartsCategoryCsvTable(names, income, charts.byCategoryInList(), room));
        section(texts->statisticsCategory2());
        appendAll(rows, chargeOverviewChartsCategoryCsvTable(names, expense, charts.bySubCategoryOutList(), room));
        appendAll(rows, chargeOverviewChartsCategoryCsvTable(names, income, charts.bySubCategoryInList(), room));
        section(texts->statisticsMember());
        appendAll(rows, chargeOverviewChartsMemberCsvTable(expense, charts.byMemberOutList(), room));
        appendAll(rows, chargeOverviewChartsMemberCsvTable(income, charts.byMemberInList(), room));
        section(ChargePanelAboveOptionExtension::toStatisticsTitle(Option::shop));
        appendAll(rows, chargeOverviewChartsTextFieldCsvTable(expense, charts.byStoreOutList()));
        appendAll(rows, chargeOverviewChartsTextFieldCsvTable(income, charts.byStoreInList()));
        section(ChargePanelAboveOptionExtension::toStatisticsTitle(Option::project));
        appendAll(rows, chargeOverviewChartsTextFieldCsvTable(expense, charts.byProjectOutList()));
        appendAll(rows, chargeOverviewChartsTextFieldCsvTable(income, charts.byProjectInList()));
        section(ChargePanelAboveOptionExtension::toStatisticsTitle(Option::location));
        appendAll(rows, chargeOverviewChartsLocationCsvTable(expense, charts.byLocationOutList()));
        appendAll(rows, chargeOverviewChartsLocationCsvTable(income, charts.byLocationInList()));
        section(ChargePanelAboveOptionExtension::toStatisticsTitle(Option::currency));
        const ChartTitleFormatter currencyTitle = [room](const ChartRowMap& row, const QString& field,
                                                         const ChartRowMap& value) {
            return currencyTitleFormatter(room, row, field, value);
        };
        appendAll(rows, chargeOverviewChartsTextFieldCsvTable(expense, charts.byCurrencyOutList(), currencyTitle));
        appendAll(rows, chargeOverviewChartsTextFieldCsvTable(income, charts.byCurrencyInList(), currencyTitle));
        section(ChargePanelAboveOptionExtension::toName(Option::cashier));
        appendAll(rows, chargeOverviewChartsMemberCsvTable(expense, charts.byCashierOutList(), room, false));
        appendAll(rows, chargeOverviewChartsMemberCsvTable(income, charts.byCashierInList(), room, false));
        section(texts->statisticsCreator());
        appendAll(rows, chargeOverviewChartsMemberCsvTable(expense, charts.byCreatorOutList(), room));
        appendAll(rows, chargeOverviewChartsMemberCsvTable(income, charts.byCreatorInList(), room));
    }

    rows.append(QStringList());
    rows.append(ChatMessageChargeItemExtension::getCsvNames() << texts->chargeCreator());
    const std::optional<QList<ChatMember>> members =
        source.room != nullptr ? std::optional(source.room->chatMembers()) : std::nullopt;
    for (const ChatMessageItem& message : source.chargeList) {
        if (!message.chargeItem() || source.room == nullptr) {
            continue;
        }
        rows.append(ChatMessageChargeItemExtension::toCsvRow(*message.chargeItem(), *source.room, members)
                    << creatorName(message, source.room));
    }
    return rows;
}

QCoro::Task<bool> ChargeOverviewCsv::exportCsv(Source source, bool withCharts) {
    const QString fileName = QStringLiteral("export_") + subjectFileName(source) + QStringLiteral(".csv");
    const QString path = co_await FileDialogs::chooseSavePath(fileName, QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty()) {
        co_return false;
    }
    co_await RouteMapBase::showLoading();
    bool written = false;
    try {
        const QByteArray bytes = CsvWriter::bytes(rows(source, withCharts));
        QSaveFile file(path);
        written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
        if (!written) {
            Log::e(QStringLiteral("exportCsv: writing failed: ") + file.errorString());
        }
    } catch (const std::exception& e) {
        Log::e(QStringLiteral("exportCsv: ") + QString::fromUtf8(e.what()));
    }
    co_await RouteMapBase::hideLoading();
    if (written) {
        ToastUtils::success(S::current()->exportSuccess());
    } else {
        ToastUtils::error(S::current()->exportFailed());
    }
    co_return written;
}
