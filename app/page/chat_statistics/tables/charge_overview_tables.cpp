/*
 * Converts grouped statistics records into table cells and CSV rows. Most tables share one path:
 * each record becomes a JSON map, a field list picks its values in column order, and a formatter
 * supplied by the table turns the title field into a readable name. The day table is built
 * directly from its typed records, as it has no kind or ratio column. The formatters can also be
 * called on their own; then they handle the other fields too, with money in its display format.
 * Missing or unreadable values do not stop a table: they become a blank, a default amount or a
 * label.
 */
#include "app/page/chat_statistics/tables/charge_overview_tables.h"

#include "app/core/room/chat_room.h"
#include "app/core/network_api/charge/charge_currency.h"
#include "app/core/network_api/charge/charge_response_category_item.h"
#include "app/utils/location/result/location_result.h"
#include "app/generated/l10n.h"
#include "app/utils/currency/format_money.h"
#include "common/utils/convert/json_exact_number.h"

#include <fmt/printf.h>

namespace {

using Json = ChartRowMap;

// Gives the text of a scalar value. The exact number text is tried first, so a number kept that
// way is shown with its own digits. Null, objects and arrays give nothing, which lets callers tell
// an absent value from an empty string.
std::optional<QString> textOf(const Json& value) {
    if (const auto number = exactNumberText(value)) {
        return QString::fromLatin1(number->data(), qsizetype(number->size()));
    }
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    if (value.is_number()) {
        return QString::fromStdString(value.dump());
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    }
    return std::nullopt;
}

// Any number, or a text that reads as one; the decimal its text shows, so 12.345 stays 12.345.
std::optional<Money> moneyOf(const Json& value) {
    if (const auto number = exactNumberText(value)) {
        return Money::parse(*number);
    }
    if (value.is_number()) {
        return Money::parse(std::string_view(value.dump()));
    }
    // Text is trimmed before parsing, so spaces around an amount do not matter.
    if (value.is_string()) {
        return Money::parse(QString::fromStdString(value.get<std::string>()).trimmed());
    }
    return std::nullopt;
}

// Ratios arrive as fractions: 0.1234 * 100 with two decimals reads 12.34%. A value that is no
// number is treated as a default Money.
QString ratioText(const Json& value) {
    const Money ratio = moneyOf(value).value_or(Money());
    return (ratio * Money(100)).toFixed(2) + QLatin1Char('%');
}

// Answers a reference, not a copy, so the row must outlive the result. An absent key or a row that
// is no object gives a shared null value; it is static so that the reference stays valid after the
// return.
const Json& fieldOf(const Json& row, const QString& field) {
    static const Json missing;
    const std::string key = field.toStdString();
    return row.is_object() && row.contains(key) ? row.at(key) : missing;
}

// The cell of a field no table formats by its own rule.
QString plainCell(const QString& field, const Json& value) {
    // Money here goes through formatMoney, unlike the CSV path, which writes a plain two-decimal
    // number. groupedTable does not get here through the formatters in this code, because it hands
    // them just their own title field.
    if (field == QLatin1String("totalMoney")) {
        return formatMoney(moneyOf(value).value_or(Money()));
    }
    if (field == QLatin1String("ratio")) {
        return ratioText(value);
    }
    return textOf(value).value_or(QString());
}

QString kindLabel(ChargeKind kind) {
    return ChargeKindExtension::toText(kind);
}

// The CSV cells of a grouped row: the kind, then the fields; the title field through `title`,
// money without grouping, ratios as percentages, the rest as their text.
template <typename Row>
CsvRows groupedTable(ChargeKind kind, const std::optional<ImmutableList<Row>>& list, const QStringList& names,
                     const QStringList& fields, const QString& titleField, const ChartTitleFormatter& title) {
    // The headings in names must match fields in number and order; the kind column is put in front
    // of both.
    const auto texts = S::current();
    CsvRows rows;
    rows.append(QStringList{texts->chargeKind()} + names);
    // An absent list and an empty one look the same: the header, then a single-cell row with the
    // note.
    if (!list || list->isEmpty()) {
        rows.append({texts->chartsTableEmpty()});
        return rows;
    }
    for (const Row& record : *list) {
        // Kept in a local because the values read below are references into it.
        const Json map = record.toMap();
        QStringList cells{kindLabel(kind)};
        for (const QString& field : fields) {
            const Json& value = fieldOf(map, field);
            // Checked before the fixed rules, so the table's own formatter decides the title cell
            // whatever the field is called.
            if (field == titleField) {
                cells << title(map, field, value);
            } else if (field == QLatin1String("totalMoney")) {
                cells << moneyOf(value).value_or(Money()).toFixed(2);
            } else if (field == QLatin1String("ratio")) {
                cells << ratioText(value);
            } else {
                cells << textOf(value).value_or(QString());
            }
        }
        rows.append(cells);
    }
    return rows;
}

}  // namespace

QStringList chargeOverviewChartsDayNames() {
    const auto texts = S::current();
    return {texts->chartsColumnDate(), texts->expense(), texts->income()};
}

QStringList chargeOverviewChartsDayFields() {
    return {QStringLiteral("date"), QStringLiteral("outTotalMoney"), QStringLiteral("inTotalMoney")};
}

// The member and text-field tables use these headings too, so their field lists must keep the same
// order: title, count, money, ratio.
QStringList chargeOverviewChartsCategoryNames() {
    const auto texts = S::current();
    return {texts->chartsColumnName(), texts->chartsColumnCount(), texts->chartsColumnMoney(), texts->chartsColumnRatio()};
}

QStringList chargeOverviewChartsCategoryFields() {
    return {QStringLiteral("categoryName"), QStringLiteral("rowCount"), QStringLiteral("totalMoney"), QStringLiteral("ratio")};
}

QStringList chargeOverviewChartsMemberFields() {
    return {QStringLiteral("memId"), QStringLiteral("rowCount"), QStringLiteral("totalMoney"), QStringLiteral("ratio")};
}

QStringList chargeOverviewChartsTextFieldFields() {
    return {QStringLiteral("field"), QStringLiteral("rowCount"), QStringLiteral("totalMoney"), QStringLiteral("ratio")};
}

// Differs from the category headings in the first column alone, which carries the location
// option's name.
QStringList chargeOverviewChartsLocationNames() {
    const auto texts = S::current();
    return {ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::location), texts->chartsColumnCount(),
            texts->chartsColumnMoney(), texts->chartsColumnRatio()};
}

QStringList chargeOverviewChartsLocationFields() {
    return {QStringLiteral("location"), QStringLiteral("rowCount"), QStringLiteral("totalMoney"), QStringLiteral("ratio")};
}

QString chargeOverviewChartsCategoryFieldFormatter(const ChatRoom* room, const QHash<QString, QString>* names,
                                                   bool fullName, const ChartRowMap& row, const QString& field,
                                                   const ChartRowMap& value) {
    // Fields other than the title need no room, so they are formatted first and work with a null
    // room.
    if (field != QLatin1String("categoryName")) {
        return plainCell(field, value);
    }
    const std::optional<QString> key = textOf(fieldOf(row, QStringLiteral("categoryKey")));
    const std::optional<QString> stored = textOf(value);
    // The name is looked for in three places: the room by category key, then the name stored in
    // the record, then whatever can be read from the key itself. An empty answer counts as no name
    // at each of the first two, so a category the room cannot name still shows its stored name.
    if (room != nullptr && key) {
        const QString name = room->getCategoryName(key, names, fullName, stored);
        if (!name.isEmpty()) {
            return name;
        }
    }
    if (stored && !stored->isEmpty()) {
        return *stored;
    }
    // Reached when neither source has a name; a key that yields nothing either leaves the cell
    // blank.
    return parseCategoryKeyName(key).value_or(QString());
}

QString chargeOverviewChartsMemberFieldFormatter(const ChatRoom* room, bool isForAll, const QString& field,
                                                 const ChartRowMap& value) {
    if (field != QLatin1String("memId")) {
        return plainCell(field, value);
    }
    if (room == nullptr) {
        return {};
    }
    // An id that is missing or not an integer is passed on as no id, leaving the room to decide
    // what name that gets.
    std::optional<qint64> memId;
    if (value.is_number_integer()) {
        memId = value.get<qint64>();
    }
    return room->getMemberName(isForAll, memId);
}

QString chargeOverviewChartsTextFieldFormatter(const QString& field, const ChartRowMap& value) {
    if (field != QLatin1String("field")) {
        return plainCell(field, value);
    }
    // The unset label replaces a value with no text at all, such as null or a missing field. An
    // empty string is a text and stays blank.
    return textOf(value).value_or(S::current()->chartsFieldUnset());
}

QString chargeOverviewChartsLocationFormatter(const QString& field, const ChartRowMap& value) {
    if (field != QLatin1String("location")) {
        return plainCell(field, value);
    }
    const auto location = parseChartsLocationText(textOf(value));
    const QString address = location ? LocationResultExtension::getAddressFull(*location) : QString();
    // Text that does not parse as a location and a location without an address both end in the
    // same label.
    return address.isEmpty() ? S::current()->chartsNoLocation() : address;
}

// Shows an amount or, when there is none, how many charges the day had. The amount argument just
// makes that choice; the printed money is read from the value itself, so it does not pass through
// a double.
QString chargeOverviewChartsDayFieldFormatter(const ChartRowMap& row, const QString& field, const ChartRowMap& value,
                                              double amount) {
    const bool out = field == QLatin1String("outTotalMoney");
    if (!out && field != QLatin1String("inTotalMoney")) {
        return textOf(value).value_or(QString());
    }
    if (amount > 0) {
        return formatMoney(moneyOf(value).value_or(Money()));
    }
    // The count must come from the same side as the column. With amount 0 in the income column and
    // inRowCount 3, the cell is the day-count text filled with 3; a missing count reads as 0.
    const Json& count = fieldOf(row, out ? QStringLiteral("outRowCount") : QStringLiteral("inRowCount"));
    const QString times = count.is_number_integer() ? QString::number(count.get<qint64>()) : QStringLiteral("0");
    // The count is handed over as a string, so the translated text must take it with %s; a numeric
    // placeholder would make fmt throw.
    return QString::fromStdString(fmt::sprintf(S::current()->chartsDayCount().toStdString(), times.toStdString()));
}

// The currency is settled in steps: the record's own code if it is not empty, else the room's
// currency, else CNY when there is no room.
QString currencyTitleFormatter(const ChatRoom* room, const ChartRowMap&, const QString&, const ChartRowMap& value) {
    ChargeCurrency currency = room != nullptr ? room->currency() : ChargeCurrencyExtension::create(QStringLiteral("CNY"));
    if (const auto code = textOf(value); code && !code->isEmpty()) {
        currency = ChargeCurrencyExtension::create(code);
    }
    return ChatCurrencyExtension::toTextSymbol(currency);
}

CsvRows chargeOverviewChartsDayCsvTable(const std::optional<ImmutableList<ChargeOverviewResponseChartsDay>>& list) {
    CsvRows rows;
    rows.append(chargeOverviewChartsDayNames());
    if (!list || list->isEmpty()) {
        rows.append({S::current()->chartsTableEmpty()});
        return rows;
    }
    for (const ChargeOverviewResponseChartsDay& day : *list) {
        // A day without a date gets a blank first cell, and absent totals are written as a default
        // Money with two decimals, so each row keeps three cells.
        rows.append({day.date().value_or(QString()), day.outTotalMoney().value_or(Money()).toFixed(2),
                     day.inTotalMoney().value_or(Money()).toFixed(2)});
    }
    return rows;
}

CsvRows chargeOverviewChartsCategoryCsvTable(const QHash<QString, QString>& names, ChargeKind kind,
                                             const std::optional<ImmutableList<ChargeOverviewResponseChartsCategory>>& list,
                                             const ChatRoom* room) {
    // The formatter captures its arguments by reference, which holds because groupedTable calls it
    // before returning and does not keep it.
    return groupedTable(kind, list, chargeOverviewChartsCategoryNames(), chargeOverviewChartsCategoryFields(),
                        QStringLiteral("categoryName"), [&](const Json& row, const QString& field, const Json& value) {
                            return chargeOverviewChartsCategoryFieldFormatter(room, &names, false, row, field, value);
                        });
}

CsvRows chargeOverviewChartsMemberCsvTable(ChargeKind kind,
                                           const std::optional<ImmutableList<ChargeOverviewResponseChartsMember>>& list,
                                           const ChatRoom* room, bool isForAll) {
    // The title column is the member id, which the formatter turns into a name through the room;
    // without a room that column is blank.
    return groupedTable(kind, list, chargeOverviewChartsCategoryNames(), chargeOverviewChartsMemberFields(),
                        QStringLiteral("memId"), [&](const Json&, const QString& field, const Json& value) {
                            return chargeOverviewChartsMemberFieldFormatter(room, isForAll, field, value);
                        });
}

CsvRows chargeOverviewChartsTextFieldCsvTable(
    ChargeKind kind, const std::optional<ImmutableList<ChargeOverviewResponseChartsTextField>>& list,
    const ChartTitleFormatter& titleFormatter) {
    // An empty titleFormatter selects the default rule, which shows the field's text or the unset
    // label. A given one replaces that rule for the title column and leaves count, money and ratio
    // as they are.
    const ChartTitleFormatter title = titleFormatter ? titleFormatter : [](const Json&, const QString& field, const Json& value) {
        return chargeOverviewChartsTextFieldFormatter(field, value);
    };
    return groupedTable(kind, list, chargeOverviewChartsCategoryNames(), chargeOverviewChartsTextFieldFields(),
                        QStringLiteral("field"), title);
}

CsvRows chargeOverviewChartsLocationCsvTable(
    ChargeKind kind, const std::optional<ImmutableList<ChargeOverviewResponseChartsLocation>>& list) {
    // Needs no room, since the address is read from the location text in the record itself.
    return groupedTable(kind, list, chargeOverviewChartsLocationNames(), chargeOverviewChartsLocationFields(),
                        QStringLiteral("location"), [](const Json&, const QString& field, const Json& value) {
                            return chargeOverviewChartsLocationFormatter(field, value);
                        });
}

// Maps category keys to names across the four category lists. A later list overwrites an earlier
// one: a key in both the expense categories and the income subcategories keeps the name from the
// latter. Rows without a key share the empty key, where the last one wins.
QHash<QString, QString> ChargeOverviewResponseChartsExtension::chartCategoryNames(const ChargeOverviewResponseCharts& charts) {
    QHash<QString, QString> names;
    // Holds pointers to the lists to avoid copying them, so charts must stay alive and unchanged
    // during the loop.
    for (const auto* list : {&charts.byCategoryOutList(), &charts.byCategoryInList(), &charts.bySubCategoryOutList(),
                             &charts.bySubCategoryInList()}) {
        // Each list is optional; an absent one is skipped before it is dereferenced below.
        if (!*list) {
            continue;
        }
        for (const ChargeOverviewResponseChartsCategory& row : **list) {
            names.insert(row.categoryKey().value_or(QString()), row.categoryName().value_or(QString()));
        }
    }
    return names;
}
