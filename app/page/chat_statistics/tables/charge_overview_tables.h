#pragma once

#include "app/core/network_api/charge/charge_overview_response_charts.h"
#include "app/core/network_api/charge/chat_enums.h"

#include <nlohmann/json.hpp>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class ChatRoom;

// The grouped tables of a range's chart answer: their column names and fields, the formatters that
// turn a row's field into a cell (shared by the on-screen tables and the CSV export), and the CSV
// tables themselves. A formatter gets the row as its field map, the field's name and its value.

using ChartRowMap = nlohmann::ordered_json;
using CsvRows = QList<QStringList>;

// Column names in the current language and the fields they show.
QStringList chargeOverviewChartsDayNames();
QStringList chargeOverviewChartsDayFields();
QStringList chargeOverviewChartsCategoryNames();
QStringList chargeOverviewChartsCategoryFields();
QStringList chargeOverviewChartsMemberFields();
QStringList chargeOverviewChartsTextFieldFields();
QStringList chargeOverviewChartsLocationNames();
QStringList chargeOverviewChartsLocationFields();

// `totalMoney` as money ("1,234.50"), `ratio` as a percentage ("12.34%"), the title field by the
// table's rule, any other field as its text (empty when missing).
QString chargeOverviewChartsCategoryFieldFormatter(const ChatRoom* room, const QHash<QString, QString>* names,
                                                   bool fullName, const ChartRowMap& row, const QString& field,
                                                   const ChartRowMap& value);
QString chargeOverviewChartsMemberFieldFormatter(const ChatRoom* room, bool isForAll, const QString& field,
                                                 const ChartRowMap& value);
QString chargeOverviewChartsTextFieldFormatter(const QString& field, const ChartRowMap& value);
QString chargeOverviewChartsLocationFormatter(const QString& field, const ChartRowMap& value);
// A day's total as money when `amount` is above 0, else the day's count of charges ("3次").
QString chargeOverviewChartsDayFieldFormatter(const ChartRowMap& row, const QString& field, const ChartRowMap& value,
                                              double amount);
// A currency row's title: the ledger's currency for a row without a code, else the row's, as its
// text and symbol.
QString currencyTitleFormatter(const ChatRoom* room, const ChartRowMap& row, const QString& field,
                               const ChartRowMap& value);

using ChartTitleFormatter = std::function<QString(const ChartRowMap& row, const QString& field, const ChartRowMap& value)>;

// CSV tables: a header row, then one row per record (or the empty-table row). All but the day
// table start each row with the charge kind.
CsvRows chargeOverviewChartsDayCsvTable(const std::optional<ImmutableList<ChargeOverviewResponseChartsDay>>& list);
CsvRows chargeOverviewChartsCategoryCsvTable(const QHash<QString, QString>& names, ChargeKind kind,
                                             const std::optional<ImmutableList<ChargeOverviewResponseChartsCategory>>& list,
                                             const ChatRoom* room);
CsvRows chargeOverviewChartsMemberCsvTable(ChargeKind kind,
                                           const std::optional<ImmutableList<ChargeOverviewResponseChartsMember>>& list,
                                           const ChatRoom* room, bool isForAll = true);
CsvRows chargeOverviewChartsTextFieldCsvTable(
    ChargeKind kind, const std::optional<ImmutableList<ChargeOverviewResponseChartsTextField>>& list,
    const ChartTitleFormatter& titleFormatter = {});
CsvRows chargeOverviewChartsLocationCsvTable(
    ChargeKind kind, const std::optional<ImmutableList<ChargeOverviewResponseChartsLocation>>& list);

class ChargeOverviewResponseChartsExtension {
public:
    // Category key -> name from the big and small category lists, expense before income; a later
    // row replaces an earlier one's name.
    static QHash<QString, QString> chartCategoryNames(const ChargeOverviewResponseCharts& charts);
};
