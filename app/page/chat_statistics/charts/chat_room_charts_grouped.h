#pragma once

#include "app/core/network_api/charge/charge_overview_response_charts.h"
#include "app/core/network_api/charge/chat_enums.h"
#include "app/page/chat_statistics/charts/data_chart_pie_view.h"
#include "app/page/chat_statistics/charts/data_table_view.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ChartSectionFrame;
class ChatRoom;

// One row of a grouped section, whatever it is grouped by: its field map (for the table), its
// share, money and number of charges (0 when missing), its name and its badge picture (none: no
// badge).
struct GroupedChartRow {
    ChartRowMap map;
    double ratio = 0;
    Money money;
    qint64 count = 0;
    QString name;
    QString icon;
};
using GroupedChartRows = std::optional<QList<GroupedChartRow>>;

// What a grouped section shows: the rows of each kind, how its table reads them and how its pie
// draws them.
struct GroupedChartSpec {
    QString title;
    GroupedChartRows expense;
    GroupedChartRows income;
    // Category sections tell a missing list (the large placeholder) from an empty one; the others
    // read a missing list as empty (the pie's small placeholder).
    bool missingIsEmpty = true;
    std::optional<QColor> badgeTint;
    DataTableColumns columns;
    DataTableFormatter formatter;
    // Button texts of the kind selector in place of "支出" / "收入".
    QMap<ChargeKind, QString> kindNames;
};

// The four groupings. The names come from the table formatters, so chart and table agree.
GroupedChartSpec categoryChartSpec(const QString& title,
                                   const std::optional<ImmutableList<ChargeOverviewResponseChartsCategory>>& expense,
                                   const std::optional<ImmutableList<ChargeOverviewResponseChartsCategory>>& income,
                                   std::shared_ptr<ChatRoom> room, std::optional<QHash<QString, QString>> names = std::nullopt);
// `showAll`: member 0 or none reads as all members, else as none.
GroupedChartSpec memberChartSpec(const QString& title,
                                 const std::optional<ImmutableList<ChargeOverviewResponseChartsMember>>& expense,
                                 const std::optional<ImmutableList<ChargeOverviewResponseChartsMember>>& income,
                                 std::shared_ptr<ChatRoom> room, bool showAll, QMap<ChargeKind, QString> kindNames = {});
// `nameFormatter` names a row by its field (the currency section); without it the field's text.
GroupedChartSpec textFieldChartSpec(const QString& title,
                                    const std::optional<ImmutableList<ChargeOverviewResponseChartsTextField>>& expense,
                                    const std::optional<ImmutableList<ChargeOverviewResponseChartsTextField>>& income,
                                    ChartTitleFormatter nameFormatter = {});
GroupedChartSpec locationChartSpec(const QString& title,
                                   const std::optional<ImmutableList<ChargeOverviewResponseChartsLocation>>& expense,
                                   const std::optional<ImmutableList<ChargeOverviewResponseChartsLocation>>& income);

// A section of the charts tab showing one grouping of one kind at a time, as a pie with its legend
// or as a table; the kind selector switches the kind. The section shows nothing when no kind has
// two rows or more. A tap on a legend name or a table row calls back with the kind and the row.
class ChatRoomChartsGrouped : public QWidget {
    Q_OBJECT
public:
    using RowCallback = std::function<void(const QList<ChargeKind>& kinds, int index)>;

    ChatRoomChartsGrouped(GroupedChartSpec spec, RowCallback onRow, QWidget* parent = nullptr);

    // Whether a section with these rows shows at all.
    static bool isShown(const GroupedChartSpec& spec);
    // One pie item per row in row order: shares from the ratios, or from the counts when the rows
    // hold no money; colours by the row's place.
    static QList<DataChartPieItem> pieItems(const QList<GroupedChartRow>& rows);
    // The colour of row `j` from the named-colour table, the same in both kinds.
    static QColor rowColour(int j);

    const GroupedChartSpec& spec() const { return _spec; }
    ChargeKind kind() const { return _kind; }
    void setKind(ChargeKind kind);
    // The rows of the shown kind.
    const GroupedChartRows& data() const;
    // None when the section is hidden.
    ChartSectionFrame* frame() const { return _frame; }

private:
    QWidget* _buildChart();
    QWidget* _buildTable();
    void _rowTapped(int index);

    GroupedChartSpec _spec;
    RowCallback _onRow;
    ChargeKind _kind = ChargeKind::expense;
    ChartSectionFrame* _frame = nullptr;
};

// The sections by grouping, each reading its own row type into the common section.
class ChatRoomChartsCategory : public ChatRoomChartsGrouped {
    Q_OBJECT
public:
    // `names` (key -> name) is given to the second-level section only.
    ChatRoomChartsCategory(const QString& title,
                           const std::optional<ImmutableList<ChargeOverviewResponseChartsCategory>>& expense,
                           const std::optional<ImmutableList<ChargeOverviewResponseChartsCategory>>& income,
                           std::shared_ptr<ChatRoom> room, std::optional<QHash<QString, QString>> names,
                           RowCallback onRow, QWidget* parent = nullptr);
};

class ChatRoomChartsMember : public ChatRoomChartsGrouped {
    Q_OBJECT
public:
    ChatRoomChartsMember(const QString& title,
                         const std::optional<ImmutableList<ChargeOverviewResponseChartsMember>>& expense,
                         const std::optional<ImmutableList<ChargeOverviewResponseChartsMember>>& income,
                         std::shared_ptr<ChatRoom> room, bool showAll, QMap<ChargeKind, QString> kindNames,
                         RowCallback onRow, QWidget* parent = nullptr);
};

class ChatRoomChartsTextField : public ChatRoomChartsGrouped {
    Q_OBJECT
public:
    ChatRoomChartsTextField(const QString& title,
                            const std::optional<ImmutableList<ChargeOverviewResponseChartsTextField>>& expense,
                            const std::optional<ImmutableList<ChargeOverviewResponseChartsTextField>>& income,
                            ChartTitleFormatter nameFormatter, RowCallback onRow, QWidget* parent = nullptr);
};

class ChatRoomChartsLocation : public ChatRoomChartsGrouped {
    Q_OBJECT
public:
    ChatRoomChartsLocation(const QString& title,
                           const std::optional<ImmutableList<ChargeOverviewResponseChartsLocation>>& expense,
                           const std::optional<ImmutableList<ChargeOverviewResponseChartsLocation>>& income,
                           RowCallback onRow, QWidget* parent = nullptr);
};
