#pragma once

#include "app/core/model/chat/chat_message_list.h"
#include "app/page/chat_statistics/tables/charge_overview_tables.h"
#include "common/utils/convert/enum_lookup.h"
#include "common/utils/runtime/expected.h"

#include <QDateTime>

#include <functional>

class QIODevice;

#include <qcoro/qcorotask.h>

// The CSV export of a statistics range: the subject row, optionally the grouped chart tables, and
// one row per charge in the order given (the export page loads them oldest first).
// Why no file was exported.
enum class CsvExportError {
    cancelled,   // the user gave no place to save it
    notWritten,  // the file could not be written there (logged, and told in short)
};
QB_ENUM_NAMES(CsvExportError, cancelled, notWritten)

class ChargeOverviewCsv {
public:
    struct Source {
        QString familyName;
        QString rangeText;
        std::optional<QString> filterText;  // the filter's summary, none without a filter
        std::optional<ChargeOverviewResponseCharts> charts;
        ChatMessages chargeList;
        const ChatRoom* room = nullptr;
    };

    // Ledger name, range text, filter summary (or "no filter").
    static QStringList subjectList(const Source& source);
    // The name stem of the CSV file and the saved picture: the subject and the local time to the
    // minute, safe for any file system.
    static QString subjectFileName(const Source& source, const QDateTime& now = QDateTime::currentDateTime());
    // Hands the file's rows to `row` one by one, in file order.
    static void forEachRow(const Source& source, bool withCharts, const std::function<void(const QStringList&)>& row);
    // The rows in memory, for small ranges and tests.
    static CsvRows rows(const Source& source, bool withCharts);
    // Streams the rows to `device` as CSV; false when a write failed.
    static bool write(const Source& source, bool withCharts, QIODevice* device);

    // Asks where to save "export_<stem>.csv" and writes it there row by row; or why nothing was
    // written (a failed write is logged and shown in short). Where mail carries attachments the file
    // goes out by mail instead: `cancelled` when the mail was neither saved nor sent.
    static QCoro::Task<Expected<Done, CsvExportError>> exportCsv(Source source, bool withCharts);
};
