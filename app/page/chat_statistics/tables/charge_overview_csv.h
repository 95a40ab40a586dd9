#pragma once

#include "app/core/model/chat/chat_message_list.h"
#include "app/page/chat_statistics/tables/charge_overview_tables.h"

#include <QDateTime>

#include <functional>

class QIODevice;

#include <qcoro/qcorotask.h>

// The CSV export of a statistics range: the subject row, optionally the grouped chart tables, and
// one row per charge in the order given (the export page loads them oldest first).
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

    // Asks where to save "export_<stem>.csv" and writes it there row by row. True when written,
    // false when the dialog was cancelled or the write failed (the failure is logged and shown in
    // short). Where mail carries attachments the file goes out by mail instead: true when the mail
    // was saved or sent.
    static QCoro::Task<bool> exportCsv(Source source, bool withCharts);
};
