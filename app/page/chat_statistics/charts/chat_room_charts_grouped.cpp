/*
 * Turns the expense and income lists of one grouping (category, member, text field or location)
 * into a common spec, and shows that spec as a section with a pie and a table. A spec function
 * copies the records into plain rows with name and picture already worked out, and adds the
 * formatter that the table calls later for its cells. The widget keeps the spec and builds both
 * views from whichever list `data()` picks for the current kind. The kind selector changes that
 * kind and has the frame rebuild its body; a tap goes back to the owner with the kind and the row
 * index. The subclasses at the end just choose the spec function.
 */
#include "app/page/chat_statistics/charts/chat_room_charts_grouped.h"

#include "app/core/room/chat_room.h"
#include "app/core/network_api/family/family_response_detail.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/chat_statistics/charts/chart_section_frame.h"
#include "common/ui/views/empty_view.h"
#include "common/utils/theme/color_util.h"

#include <QVBoxLayout>

namespace {

// Fallback badges: the money bag for a category without a picture of its own, the members picture
// for a row without a member id, the adult for a member who has no picture or is not found.
const QString kMoneyBagIcon = QStringLiteral("assets/charge_icons/money_bag.png");
const QString kMembersIcon = QStringLiteral("assets/images/family_members.png");
const QString kAdultIcon = QStringLiteral("assets/images/adult_icon.png");

// The rows of one list with their name and picture; a missing list stays missing.
template <typename Row, typename Name, typename Icon>
GroupedChartRows groupedRows(const std::optional<ImmutableList<Row>>& list, const QString& titleField, Name name,
                             Icon icon) {
    // The missing state has to survive, because `_buildTable` passes it on to the table view as no
    // rows at all, which is not the same as an empty vector.
    if (!list) {
        return std::nullopt;
    }
    QList<GroupedChartRow> rows;
    rows.reserve(list->size());
    // One row per record, in list order and with none skipped. The index of a tapped row is later
    // used on the source list, so filtering or sorting here would open the wrong record.
    for (const Row& record : *list) {
        GroupedChartRow row;
        row.map = record.toMap();
        row.ratio = record.ratio() ? record.ratio()->toDouble() : 0;
        row.money = record.totalMoney().value_or(Money());
        row.count = record.rowCount().value_or(0);
        const std::string key = titleField.toStdString();
        // Stands in for a field the map lacks, so that `at` is called just for a key that is
        // present. The name function then receives an empty value and chooses the text for it.
        static const ChartRowMap missing;
        row.name = name(row.map, row.map.contains(key) ? row.map.at(key) : missing);
        row.icon = icon(record);
        rows.append(std::move(row));
    }
    return rows;
}

// Name, count, money and ratio: centred, centred, right, right; the name twice as wide.
DataTableColumns groupedColumns(QStringList titles, QStringList fields) {
    // Alignments and widths are matched to the titles and fields by position, so all four lists
    // have to keep the same length and order. With 2+1+1+1 parts the name takes two fifths of the
    // width.
    return {std::move(titles), std::move(fields),
            {Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignRight},
            {2, 1, 1, 1}};
}

}  // namespace

// Pie names and table cells come from the same formatter but with different arguments: the pie
// passes no `names` and false, the table passes `names` and true. Check both calls when the
// formatter changes.
GroupedChartSpec categoryChartSpec(const QString& title,
                                   const std::optional<ImmutableList<ChargeOverviewResponseChartsCategory>>& expense,
                                   const std::optional<ImmutableList<ChargeOverviewResponseChartsCategory>>& income,
                                   std::shared_ptr<ChatRoom> room, std::optional<QHash<QString, QString>> names) {
    const auto name = [room](const ChartRowMap& row, const ChartRowMap& value) {
        return chargeOverviewChartsCategoryFieldFormatter(room.get(), nullptr, false, row, QStringLiteral("categoryName"),
                                                          value);
    };
    const auto icon = [room](const ChargeOverviewResponseChartsCategory& row) {
        // A null room, an unknown category and a missing or empty picture address all end at the
        // money bag.
        const auto node = room ? room->findCategory(row.categoryKey()) : std::nullopt;
        return node && node->iconUrl() && !node->iconUrl()->isEmpty() ? *node->iconUrl() : kMoneyBagIcon;
    };
    GroupedChartSpec spec;
    spec.title = title;
    spec.expense = groupedRows(expense, QStringLiteral("categoryName"), name, icon);
    spec.income = groupedRows(income, QStringLiteral("categoryName"), name, icon);
    // With false, `_buildChart` returns the `EmptyView` placeholder when the shown kind has no
    // rows, instead of drawing a pie without items.
    spec.missingIsEmpty = false;
    spec.badgeTint = QColor(Qt::white);
    spec.columns = groupedColumns(chargeOverviewChartsCategoryNames(), chargeOverviewChartsCategoryFields());
    // A `std::function` copies what it captures whenever the spec is copied. Behind a shared
    // pointer the copies use one hash, and the raw pointer handed to the formatter below stays
    // valid as long as a copy of the lambda lives. Absent names become a null pointer.
    auto shared = std::make_shared<const std::optional<QHash<QString, QString>>>(std::move(names));
    spec.formatter = [room, shared](const ChartRowMap& row, const QString& field, const ChartRowMap& value) {
        return std::optional(chargeOverviewChartsCategoryFieldFormatter(room.get(), *shared ? &**shared : nullptr, true,
                                                                        row, field, value));
    };
    return spec;
}

GroupedChartSpec memberChartSpec(const QString& title,
                                 const std::optional<ImmutableList<ChargeOverviewResponseChartsMember>>& expense,
                                 const std::optional<ImmutableList<ChargeOverviewResponseChartsMember>>& income,
                                 std::shared_ptr<ChatRoom> room, bool showAll, QMap<ChargeKind, QString> kindNames) {
    const auto name = [room, showAll](const ChartRowMap&, const ChartRowMap& value) {
        return chargeOverviewChartsMemberFieldFormatter(room.get(), showAll, QStringLiteral("memId"), value);
    };
    // Read once, so the rows are all looked up in the same member list. The pictures are fixed
    // when the spec is built, while the table formatter goes back to the room on later calls.
    const std::optional<FamilyResponseDetail> detail = room ? room->familyDetail() : std::nullopt;
    const auto icon = [detail](const ChargeOverviewResponseChartsMember& row) {
        if (!row.memId()) {
            return kMembersIcon;
        }
        // The first non-empty picture wins, `iconUrl` before `icon`. Without a room there is no
        // detail, so a row with an id falls through to the adult picture.
        const auto member = detail ? FamilyResponseDetailExtenstion::findMember(*detail, row.memId()) : std::nullopt;
        if (member && member->iconUrl() && !member->iconUrl()->isEmpty()) {
            return *member->iconUrl();
        }
        if (member && member->icon() && !member->icon()->isEmpty()) {
            return *member->icon();
        }
        return kAdultIcon;
    };
    GroupedChartSpec spec;
    spec.title = title;
    spec.expense = groupedRows(expense, QStringLiteral("memId"), name, icon);
    spec.income = groupedRows(income, QStringLiteral("memId"), name, icon);
    // The column titles are the category section's; only the fields differ. Changing those titles
    // therefore changes the member and text field tables too.
    spec.columns = groupedColumns(chargeOverviewChartsCategoryNames(), chargeOverviewChartsMemberFields());
    spec.formatter = [room, showAll](const ChartRowMap&, const QString& field, const ChartRowMap& value) {
        return std::optional(chargeOverviewChartsMemberFieldFormatter(room.get(), showAll, field, value));
    };
    spec.kindNames = std::move(kindNames);
    return spec;
}

GroupedChartSpec textFieldChartSpec(const QString& title,
                                    const std::optional<ImmutableList<ChargeOverviewResponseChartsTextField>>& expense,
                                    const std::optional<ImmutableList<ChargeOverviewResponseChartsTextField>>& income,
                                    ChartTitleFormatter nameFormatter) {
    // Used for both the pie name and the table cell, so the two cannot differ. `nameFormatter` is
    // asked for the "field" column alone, and an empty answer from it becomes the "unset" text;
    // count, money and ratio go to the common formatter.
    const auto cell = [nameFormatter](const ChartRowMap& row, const QString& field, const ChartRowMap& value) {
        if (nameFormatter && field == QLatin1String("field")) {
            const QString named = nameFormatter(row, field, value);
            return named.isEmpty() ? S::current()->chartsFieldUnset() : named;
        }
        return chargeOverviewChartsTextFieldFormatter(field, value);
    };
    const auto name = [cell](const ChartRowMap& row, const ChartRowMap& value) {
        return cell(row, QStringLiteral("field"), value);
    };
    const auto noIcon = [](const ChargeOverviewResponseChartsTextField&) { return QString(); };
    GroupedChartSpec spec;
    spec.title = title;
    spec.expense = groupedRows(expense, QStringLiteral("field"), name, noIcon);
    spec.income = groupedRows(income, QStringLiteral("field"), name, noIcon);
    spec.columns = groupedColumns(chargeOverviewChartsCategoryNames(), chargeOverviewChartsTextFieldFields());
    spec.formatter = [cell](const ChartRowMap& row, const QString& field, const ChartRowMap& value) {
        return std::optional(cell(row, field, value));
    };
    return spec;
}

GroupedChartSpec locationChartSpec(const QString& title,
                                   const std::optional<ImmutableList<ChargeOverviewResponseChartsLocation>>& expense,
                                   const std::optional<ImmutableList<ChargeOverviewResponseChartsLocation>>& income) {
    // The pie names a place without its country; the table keeps the whole address.
    const auto name = [](const ChartRowMap&, const ChartRowMap& value) {
        const auto location = parseChartsLocationText(
            value.is_string() ? std::optional(QString::fromStdString(value.get<std::string>())) : std::nullopt);
        const QString address = location ? LocationResultExtension::getAddressFull(*location, false) : QString();
        return address.isEmpty() ? S::current()->chartsNoLocation() : address;
    };
    const auto noIcon = [](const ChargeOverviewResponseChartsLocation&) { return QString(); };
    GroupedChartSpec spec;
    spec.title = title;
    spec.expense = groupedRows(expense, QStringLiteral("location"), name, noIcon);
    spec.income = groupedRows(income, QStringLiteral("location"), name, noIcon);
    spec.columns = groupedColumns(chargeOverviewChartsLocationNames(), chargeOverviewChartsLocationFields());
    spec.formatter = [](const ChartRowMap&, const QString& field, const ChartRowMap& value) {
        return std::optional(chargeOverviewChartsLocationFormatter(field, value));
    };
    return spec;
}

ChatRoomChartsGrouped::ChatRoomChartsGrouped(GroupedChartSpec spec, RowCallback onRow, QWidget* parent)
    : QWidget(parent), _spec(std::move(spec)), _onRow(std::move(onRow)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // A section with too few rows gets no frame, so `frame()` stays null and `setKind` has to test
    // for it. The explicit hide keeps the widget hidden when its parent is shown, and a box layout
    // then leaves out its spacing as well.
    if (!isShown(_spec)) {
        setFixedHeight(0);
        hide();
        return;
    }
    // The frame receives functions, not finished widgets, so a view built later reads `_kind` as
    // it stands at that moment. Capturing `this` holds because the frame is a child of this
    // widget.
    _frame = new ChartSectionFrame(
        _spec.title, [this] { return _buildChart(); }, [this] { return _buildTable(); }, this);
    auto* space = new QWidget;
    space->setFixedWidth(24);
    ChargeKindSelector* selector = ChargeKindSelector::single(_kind, _spec.kindNames);
    // `first()` needs a selection that is not empty, which is why the selector is the
    // single-choice one.
    connect(selector, &ChargeKindSelector::selectionChanged, this, [this, selector] { setKind(selector->selected().first()); });
    _frame->setActions({space, selector});
    column->addWidget(_frame);
}

// The larger of the two lists decides, a missing one counting as 0. One expense row and three
// income rows give max(1, 3) = 3, so the section shows, even though it opens on the single expense
// row; one and one give 1 and it stays hidden.
bool ChatRoomChartsGrouped::isShown(const GroupedChartSpec& spec) {
    const auto size = [](const GroupedChartRows& rows) { return rows ? rows->size() : 0; };
    return std::max(size(spec.expense), size(spec.income)) > 1;
}

QColor ChatRoomChartsGrouped::rowColour(int j) {
    const std::vector<NamedColor>& table = ColorUtil::namedColorTable();
    const int n = static_cast<int>(table.size());
    // Guards the remainder operations below against division by zero.
    if (n == 0) {
        return Qt::white;
    }
    // A step that does not divide the table's size walks through every colour before repeating;
    // both kinds are always in a section, so rows start two steps per kind along.
    int step = 1;
    // The candidates are primes, so one that does not divide `n` shares no factor with it. For 20
    // colours, 20 % 7 = 6 and the step is 7; for 21 colours 7 divides, so the step is 5. It stays
    // 1 only if all three divide `n`.
    for (const int candidate : {7, 5, 11}) {
        if (n % candidate != 0) {
            step = candidate;
            break;
        }
    }
    constexpr int kKinds = 2;
    // With 20 colours and step 7, row 0 gets (0 + 4) * 7 % 20 = 8 and row 1 gets 35 % 20 = 15. The
    // sum is done in 64 bits so that a large `j` cannot overflow. `j` is a row index from 0; a
    // negative remainder would make a wrong table index.
    const int position = static_cast<int>((static_cast<qint64>(j) + 2 * kKinds) * step % n);
    return ColorUtil::colorFromHex(table[static_cast<std::size_t>(position)].hex).value_or(QColor(Qt::white));
}

QList<DataChartPieItem> ChatRoomChartsGrouped::pieItems(const QList<GroupedChartRow>& rows) {
    Money moneySum;
    qint64 countSum = 0;
    for (const GroupedChartRow& row : rows) {
        moneySum += row.money;
        countSum += row.count;
    }
    // At least 1, so rows whose counts are all missing get a share of 0 instead of a division by
    // zero.
    const double divisor = static_cast<double>(std::max<qint64>(1, countSum));
    // Decided on the sum for the whole list, so ratios and count shares are never mixed in one
    // pie. Amounts of 5 and -5 add up to zero and also fall back to counts: 3 charges and 1 charge
    // then give 0.75 and 0.25.
    const bool byMoney = moneySum > Money();
    QList<DataChartPieItem> items;
    items.reserve(rows.size());
    for (int j = 0; j < rows.size(); ++j) {
        const GroupedChartRow& row = rows[j];
        // Items keep the row order, since the pie's tap index is used directly as the row index.
        items.append({row.name, byMoney ? row.ratio : static_cast<double>(row.count) / divisor, row.money.toDouble(),
                      row.icon, rowColour(j)});
    }
    return items;
}

void ChatRoomChartsGrouped::setKind(ChargeKind kind) {
    if (kind == _kind) {
        return;
    }
    // Set before the rebuild, because the build functions read the kind through `data()`. A hidden
    // section just remembers the kind.
    _kind = kind;
    if (_frame != nullptr) {
        _frame->rebuildBody();
    }
}

const GroupedChartRows& ChatRoomChartsGrouped::data() const {
    return _kind == ChargeKind::income ? _spec.income : _spec.expense;
}

QWidget* ChatRoomChartsGrouped::_buildChart() {
    const GroupedChartRows& rows = data();
    if (!_spec.missingIsEmpty && (!rows || rows->isEmpty())) {
        return EmptyView::empty();
    }
    const AppThemeExtension& ext = getAppThemeExt(this);
    const QColor kindColour = _kind == ChargeKind::income ? ext.incomeYellow : ext.expenseGreen;
    DataChartPieView::Options options{kindColour, kindColour, _spec.badgeTint, {}};
    // The tap handler is left empty when the owner gave no callback, so the pie is told of no
    // action.
    if (_onRow) {
        options.onItemTap = [this](int index, const DataChartPieItem&) { _rowTapped(index); };
    }
    return buildDataChartPie(rows ? pieItems(*rows) : QList<DataChartPieItem>(), std::move(options));
}

QWidget* ChatRoomChartsGrouped::_buildTable() {
    const GroupedChartRows& rows = data();
    // Formatter and table work on the field maps, so these are copied out in row order; the
    // table's tap index then fits `data()` as the pie's does.
    std::optional<std::vector<ChartRowMap>> maps;
    if (rows) {
        maps.emplace();
        maps->reserve(static_cast<std::size_t>(rows->size()));
        for (const GroupedChartRow& row : *rows) {
            maps->push_back(row.map);
        }
    }
    std::function<void(int)> tap;
    if (_onRow) {
        tap = [this](int index) { _rowTapped(index); };
    }
    return buildDataTableView(_spec.columns, maps, _spec.formatter, std::move(tap));
}

void ChatRoomChartsGrouped::_rowTapped(int index) {
    if (_onRow) {
        // The index counts within the list of the kind shown at the time of the tap, so the two
        // have to travel together.
        _onRow({_kind}, index);
    }
}

// The spec is complete before the base constructor runs, so its `isShown` check already sees the
// final rows. The same holds for the three classes below.
ChatRoomChartsCategory::ChatRoomChartsCategory(
    const QString& title, const std::optional<ImmutableList<ChargeOverviewResponseChartsCategory>>& expense,
    const std::optional<ImmutableList<ChargeOverviewResponseChartsCategory>>& income, std::shared_ptr<ChatRoom> room,
    std::optional<QHash<QString, QString>> names, RowCallback onRow, QWidget* parent)
    : ChatRoomChartsGrouped(categoryChartSpec(title, expense, income, std::move(room), std::move(names)), std::move(onRow),
                            parent) {}

ChatRoomChartsMember::ChatRoomChartsMember(
    const QString& title, const std::optional<ImmutableList<ChargeOverviewResponseChartsMember>>& expense,
    const std::optional<ImmutableList<ChargeOverviewResponseChartsMember>>& income, std::shared_ptr<ChatRoom> room,
    bool showAll, QMap<ChargeKind, QString> kindNames, RowCallback onRow, QWidget* parent)
    : ChatRoomChartsGrouped(memberChartSpec(title, expense, income, std::move(room), showAll, std::move(kindNames)),
                            std::move(onRow), parent) {}

// An empty `nameFormatter` is allowed: the names then come from the common text field formatter.
ChatRoomChartsTextField::ChatRoomChartsTextField(
    const QString& title, const std::optional<ImmutableList<ChargeOverviewResponseChartsTextField>>& expense,
    const std::optional<ImmutableList<ChargeOverviewResponseChartsTextField>>& income, ChartTitleFormatter nameFormatter,
    RowCallback onRow, QWidget* parent)
    : ChatRoomChartsGrouped(textFieldChartSpec(title, expense, income, std::move(nameFormatter)), std::move(onRow),
                            parent) {}

ChatRoomChartsLocation::ChatRoomChartsLocation(
    const QString& title, const std::optional<ImmutableList<ChargeOverviewResponseChartsLocation>>& expense,
    const std::optional<ImmutableList<ChargeOverviewResponseChartsLocation>>& income, RowCallback onRow, QWidget* parent)
    : ChatRoomChartsGrouped(locationChartSpec(title, expense, income), std::move(onRow), parent) {}
