/*
 * Turns a statistics range into CSV rows and delivers them as a file. A single row generator
 * defines the content and order; collecting rows in memory and streaming them to a device are thin
 * sinks over it. The export coroutine picks the route: by mail where that is supported, else
 * through a save dialog. Both routes write through QSaveFile, so a target path gets its content
 * only once the commit succeeds. The source holds the room as a plain pointer, so the room must
 * outlive the whole export, including the wait for the dialog.
 */
#include "app/page/chat_statistics/tables/charge_overview_csv.h"

#include "app/core/room/chat_room.h"
#include "app/core/model/chat/chat_message_charge_item.h"
#include "app/generated/l10n.h"
#include "app/utils/mail/mail_util.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/toast/toast_utils.h"
#include "common/utils/files/csv_writer.h"
#include "common/utils/files/file_util.h"
#include "common/utils/logger/log.h"
#include "common/utils/media/file_dialogs.h"

#include <QDir>
#include <QSaveFile>

namespace {

// The creator cell: the ledger's member with the creator's member id, else the creator the message
// carries.
QString creatorName(const ChatMessageItem& message, const ChatRoom* room) {
    // A member that is found but has no name falls through to the name in the message; a message
    // without a creator gives an empty cell.
    const auto& creator = message.creator();
    if (room != nullptr && creator) {
        if (const auto member = room->getMember(creator->memberId()); member && member->name()) {
            return *member->name();
        }
    }
    return creator ? creator->name().value_or(QString()) : QString();
}


}  // namespace

QStringList ChargeOverviewCsv::subjectList(const Source& source) {
    // The filter cell is filled even without a filter, so the subject row keeps three cells.
    return {source.familyName, source.rangeText, source.filterText.value_or(S::current()->exportNoFilter())};
}

QString ChargeOverviewCsv::subjectFileName(const Source& source, const QDateTime& now) {
    // The parts are joined as family_range_filter_ followed by 12 digits for the time. Two exports
    // of the same subject within one minute therefore get the same stem. The cleaning runs last,
    // over the joined text, because names and filter summaries may hold characters a file name
    // cannot.
    const QString stem = subjectList(source).join(QLatin1Char('_')) + QLatin1Char('_') +
                         now.toString(QStringLiteral("yyyyMMddHHmm"));
    return FileUtil::safeFileStem(stem);
}

// Emits the subject, then the chart sections if wanted, then a blank row, the charge header and
// the charges. The callback runs synchronously for each row, so a sink may capture locals by
// reference.
void ChargeOverviewCsv::forEachRow(const Source& source, bool withCharts,
                                   const std::function<void(const QStringList&)>& row) {
    const auto texts = S::current();
    row(subjectList(source));
    const auto appendAll = [&row](const CsvRows& table) {
        for (const QStringList& cells : table) {
            row(cells);
        }
    };
    if (withCharts) {
        // Absent charts become an empty response, so the sections below still appear, each with
        // its headings and the note for an empty table.
        const ChargeOverviewResponseCharts charts = source.charts.value_or(ChargeOverviewResponseCharts());
        const ChatRoom* room = source.room;
        // The names are pooled from the category and subcategory lists before any table is built,
        // so every category table looks up the same set.
        const QHash<QString, QString> names = ChargeOverviewResponseChartsExtension::chartCategoryNames(charts);
        // Opens a section with a blank separator row and a row holding just the title; the expense
        // and income tables then follow under it.
        const auto section = [&](const QString& title) {
            row(QStringList());
            row({title});
        };
        using Option = ChargePanelAboveOption;
        const auto expense = ChargeKind::expense;
        const auto income = ChargeKind::income;

        section(texts->statisticsTime());
        appendAll(chargeOverviewChartsDayCsvTable(charts.byDayList()));
        section(texts->statisticsCategory1());
        appendAll(chargeOverviewChartsCategoryCsvTable(names, expense, charts.byCategoryOutList(), room));
        appendAll(chargeOverviewChartsCategoryCsvTable(names, income, charts.byCategoryInList(), room));
        section(texts->statisticsCategory2());
        appendAll(chargeOverviewChartsCategoryCsvTable(names, expense, charts.bySubCategoryOutList(), room));
        appendAll(chargeOverviewChartsCategoryCsvTable(names, income, charts.bySubCategoryInList(), room));
        section(texts->statisticsMember());
        appendAll(chargeOverviewChartsMemberCsvTable(expense, charts.byMemberOutList(), room));
        appendAll(chargeOverviewChartsMemberCsvTable(income, charts.byMemberInList(), room));
        section(ChargePanelAboveOptionExtension::toStatisticsTitle(Option::shop));
        appendAll(chargeOverviewChartsTextFieldCsvTable(expense, charts.byStoreOutList()));
        appendAll(chargeOverviewChartsTextFieldCsvTable(income, charts.byStoreInList()));
        section(ChargePanelAboveOptionExtension::toStatisticsTitle(Option::project));
        appendAll(chargeOverviewChartsTextFieldCsvTable(expense, charts.byProjectOutList()));
        appendAll(chargeOverviewChartsTextFieldCsvTable(income, charts.byProjectInList()));
        section(ChargePanelAboveOptionExtension::toStatisticsTitle(Option::location));
        appendAll(chargeOverviewChartsLocationCsvTable(expense, charts.byLocationOutList()));
        appendAll(chargeOverviewChartsLocationCsvTable(income, charts.byLocationInList()));
        section(ChargePanelAboveOptionExtension::toStatisticsTitle(Option::currency));
        // Replaces the default title rule of the text-field table, so the currency column shows a
        // currency text from the formatter instead of the raw code.
        const ChartTitleFormatter currencyTitle = [room](const ChartRowMap& row, const QString& field,
                                                         const ChartRowMap& value) {
            return currencyTitleFormatter(room, row, field, value);
        };
        appendAll(chargeOverviewChartsTextFieldCsvTable(expense, charts.byCurrencyOutList(), currencyTitle));
        appendAll(chargeOverviewChartsTextFieldCsvTable(income, charts.byCurrencyInList(), currencyTitle));
        section(ChargePanelAboveOptionExtension::toName(Option::cashier));
        // The cashier tables pass false for isForAll, which goes on to the room's member name
        // lookup.
        appendAll(chargeOverviewChartsMemberCsvTable(expense, charts.byCashierOutList(), room, false));
        appendAll(chargeOverviewChartsMemberCsvTable(income, charts.byCashierInList(), room, false));
        section(texts->statisticsCreator());
        appendAll(chargeOverviewChartsMemberCsvTable(expense, charts.byCreatorOutList(), room));
        appendAll(chargeOverviewChartsMemberCsvTable(income, charts.byCreatorInList(), room));
    }

    row(QStringList());
    // The creator is appended as the last column here and again for each charge below; the two
    // must stay in step or the cells shift against their headings.
    row(ChatMessageChargeItemExtension::getCsvNames() << texts->chargeCreator());
    // The member list is fetched once and handed to every row, rather than asked of the room again
    // for each charge.
    const std::optional<QList<ChatMember>> members =
        source.room != nullptr ? std::optional(source.room->chatMembers()) : std::nullopt;
    for (const ChatMessageItem& message : source.chargeList) {
        // Messages without a charge are left out. Without a room no charge can be formatted, so
        // the file ends after the charge header.
        if (!message.chargeItem() || source.room == nullptr) {
            continue;
        }
        row(ChatMessageChargeItemExtension::toCsvRow(*message.chargeItem(), *source.room, members)
            << creatorName(message, source.room));
    }
}

CsvRows ChargeOverviewCsv::rows(const Source& source, bool withCharts) {
    CsvRows rows;
    forEachRow(source, withCharts, [&rows](const QStringList& cells) { rows.append(cells); });
    return rows;
}

// The device must already be open for writing. The writer's state is read once, after the last
// row, so a failure midway does not stop the remaining rows from being produced.
bool ChargeOverviewCsv::write(const Source& source, bool withCharts, QIODevice* device) {
    CsvWriter writer(device);
    // Rows go out as they are made: the file never sits in memory whole.
    forEachRow(source, withCharts, [&writer](const QStringList& cells) { writer.writeRow(cells); });
    return writer.ok();
}

namespace {

// Where mail carries attachments (phones): the file goes into the temporary folder and out as the
// one attachment of a mail.
QCoro::Task<Expected<Done, CsvExportError>> chargeCsvByMail(ChargeOverviewCsv::Source source, bool withCharts, QString fileName) {
    const QString path = QDir(QDir::tempPath()).filePath(fileName);
    QSaveFile file(path);
    // The steps short-circuit: nothing is written if opening fails, and nothing is committed if a
    // row fails. The commit must come before the mail, since the file is not at its path until
    // then.
    if (!file.open(QIODevice::WriteOnly) || !ChargeOverviewCsv::write(source, withCharts, &file) || !file.commit()) {
        Log::e(QStringLiteral("exportCsv: writing failed: ") + file.errorString());
        ToastUtils::error(S::current()->exportFailed());
        co_return Expected<Done, CsvExportError>::failure(CsvExportError::notWritten);
    }
    MailRequest mail;
    mail.subject = ChargeOverviewCsv::subjectList(source).join(QLatin1Char(' '));
    mail.attachments = {path};
    const MailResult answer = co_await MailUtil::sendMail(std::move(mail));
    if (!answer) {
        // No composer took it: told here, and the mail counts as not sent.
        ToastUtils::toast(MailUtil::errorText(answer.error()));
        co_return Expected<Done, CsvExportError>::failure(CsvExportError::notWritten);
    }
    // Saving the mail as a draft counts as success as well as sending it; other responses end as
    // cancelled, without a toast.
    const bool delivered = *answer == MailResponse::saved || *answer == MailResponse::sent;
    if (!delivered) {
        co_return Expected<Done, CsvExportError>::failure(CsvExportError::cancelled);
    }
    ToastUtils::success(S::current()->exportSuccess());
    co_return Done{};
}

}  // namespace

// Takes the source by value so that the data lives in the coroutine's own frame while it is
// suspended in the dialog or the mail composer.
QCoro::Task<Expected<Done, CsvExportError>> ChargeOverviewCsv::exportCsv(Source source, bool withCharts) {
    using Answer = Expected<Done, CsvExportError>;
    // Built before the source is moved into the mail route below.
    const QString fileName = QStringLiteral("export_") + subjectFileName(source) + QStringLiteral(".csv");
    if (MailUtil::mailComplexSupported()) {
        co_return co_await chargeCsvByMail(std::move(source), withCharts, fileName);
    }
    const QString path =
        co_await FileDialogs::chooseSavePath(fileName, QStringLiteral("CSV (*.csv)"), QStandardPaths::DocumentsLocation);
    // An empty path means the dialog was dismissed; this returns before the loading indicator is
    // shown, so there is nothing to hide.
    if (path.isEmpty()) {
        co_return Answer::failure(CsvExportError::cancelled);
    }
    co_await RouteMapBase::showLoading();
    // Stays false if an exception leaves the block below, so that case ends in the same failure
    // answer as a failed write.
    bool written = false;
    try {
        QSaveFile file(path);
        written = file.open(QIODevice::WriteOnly) && write(source, withCharts, &file) && file.commit();
        if (!written) {
            Log::e(QStringLiteral("exportCsv: writing failed: ") + file.errorString());
        }
    } catch (const std::exception& e) {
        Log::e(QStringLiteral("exportCsv: ") + QString::fromUtf8(e.what()));
    }
    // Placed after the try block so the indicator goes away on success, failure and a caught
    // exception alike; C++ also forbids co_await inside a catch handler.
    co_await RouteMapBase::hideLoading();
    if (!written) {
        ToastUtils::error(S::current()->exportFailed());
        co_return Answer::failure(CsvExportError::notWritten);
    }
    ToastUtils::success(S::current()->exportSuccess());
    co_return Done{};
}
