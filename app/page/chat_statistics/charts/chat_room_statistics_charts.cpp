/*
 * Builds the scrolling column of chart sections from one statistics answer and turns taps on their
 * rows into ledger filters. `setCharts` stores an answer and `_rebuild` replaces the whole column;
 * a language change takes the same route, and without an answer a loading view stands there. A
 * section's callback holds its own copies of the lists it shows, finds the tapped row by kind and
 * index, and lets a `ChartsDrillDowns` function make the filter. `_open` then passes the filter to
 * the owner's drill-down function, if there is one.
 */
#include "app/page/chat_statistics/charts/chat_room_statistics_charts.h"

#include "app/core/room/chat_room.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/chat_statistics/aa_share/aa_share_content.h"
#include "app/page/chat_statistics/charts/chat_room_charts_day.h"
#include "app/page/chat_statistics/charts/chat_room_charts_grouped.h"
#include "common/ui/tablet/padding_widget.h"
#include "common/ui/views/common_widget.h"
#include "common/ui/views/empty_view.h"
#include "common/utils/convert/value_convert.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kSectionGap = 16;
constexpr int kColumnMargin = 12;

// The row at `index` of the kind's list: income for a list of just income, else expense.
template <typename Row>
std::optional<Row> tappedRow(const std::optional<ImmutableList<Row>>& expense, const std::optional<ImmutableList<Row>>& income,
                             const QList<ChargeKind>& kinds, int index) {
    // Just the first kind counts. `value` with a default makes an empty list read as expense,
    // where `first()` would need an element.
    const auto& list = kinds.value(0, ChargeKind::expense) == ChargeKind::income ? income : expense;
    // An index outside the list gives no row, and the drill-down functions decide what that means:
    // some open nothing, others use a default.
    if (!list || index < 0 || index >= list->size()) {
        return std::nullopt;
    }
    return (*list)[index];
}

// Starts a filter with its kind and lets `more` add the rest; `more` runs last, so it could also
// overwrite the kind. Both arguments are captured by reference, so the lambda must not be kept
// beyond this call.
StatisticsFilterData filterOfKinds(const QList<ChargeKind>& kinds,
                                   const std::function<void(StatisticsFilterDataBuilder&)>& more = {}) {
    return StatisticsFilterData([&](StatisticsFilterDataBuilder& b) {
        b.chargeKind() = ChartsDrillDowns::getFilterChargeKind(kinds);
        if (more) {
            more(b);
        }
    });
}

}  // namespace

std::optional<ChargeKind> ChartsDrillDowns::getFilterChargeKind(const QList<ChargeKind>& kinds) {
    // No kind means the filter is not limited to one. {income} gives income, while {expense,
    // income} and an empty list both give none.
    if (kinds.isEmpty() || (kinds.contains(ChargeKind::expense) && kinds.contains(ChargeKind::income))) {
        return std::nullopt;
    }
    return kinds.first();
}

ChartsDayRange ChartsDrillDowns::dayRange(const QString& date) {
    std::optional<StatisticsRangeType> type;
    // The length of the text alone tells the precision: "2024" has 4 characters and is a year,
    // "2024-03" has 7 and is a month, "2024-03-09" has 10 and is a day. Another length gives an
    // empty range.
    switch (date.size()) {
    case 4:
        type = StatisticsRangeType::year;
        break;
    case 7:
        type = StatisticsRangeType::month;
        break;
    case 10:
        type = StatisticsRangeType::day;
        break;
    default:
        return {};
    }
    const QDateTime at = toDateTime(QVariant(date));
    // A text of the right length that cannot be read as a date keeps its type and text and just
    // lacks the time.
    return {type, date, at.isValid() ? std::optional(at) : std::nullopt};
}

std::optional<StatisticsFilterData> ChartsDrillDowns::category(const QList<ChargeKind>& kinds,
                                                               const std::optional<ChargeOverviewResponseChartsCategory>& row,
                                                               const ChatRoom* room, bool firstLevel) {
    if (!row) {
        return std::nullopt;
    }
    // The node may be missing, without a room or for a category the room does not know. The key is
    // set all the same, so the filter does not depend on the lookup.
    const auto node = room != nullptr ? room->findCategory(row->categoryKey()) : std::nullopt;
    return filterOfKinds(kinds, [&](StatisticsFilterDataBuilder& b) {
        // The level decides which pair of fields is filled: the big category for the first-level
        // section, the plain category for the second. The other pair stays unset.
        if (firstLevel) {
            b.categoryBigKey() = row->categoryKey();
            b.categoryBig() = node;
        } else {
            b.categoryKey() = row->categoryKey();
            b.category() = node;
        }
    });
}

std::optional<StatisticsFilterData> ChartsDrillDowns::member(const QList<ChargeKind>& kinds,
                                                             const std::optional<ChargeOverviewResponseChartsMember>& row) {
    // No filter comes back for a row without a member id, and `_open` then ignores the tap.
    if (!row || !row->memId()) {
        return std::nullopt;
    }
    return filterOfKinds(kinds, [&](StatisticsFilterDataBuilder& b) { b.members() = ImmutableList<qint64>{*row->memId()}; });
}

std::optional<StatisticsFilterData> ChartsDrillDowns::creator(const QList<ChargeKind>& kinds,
                                                              const std::optional<ChargeOverviewResponseChartsMember>& row) {
    if (!row || !row->memId()) {
        return std::nullopt;
    }
    return filterOfKinds(kinds, [&](StatisticsFilterDataBuilder& b) { b.creatorId() = row->memId(); });
}

// Unlike `member` and `creator` this always yields a filter: a missing row or id becomes cashier
// 0, so the row of charges without a cashier can be opened too.
StatisticsFilterData ChartsDrillDowns::cashier(const QList<ChargeKind>& kinds,
                                               const std::optional<ChargeOverviewResponseChartsMember>& row) {
    const qint64 memId = row ? row->memId().value_or(0) : 0;
    return filterOfKinds(kinds, [&](StatisticsFilterDataBuilder& b) { b.cashierId() = memId; });
}

StatisticsFilterData ChartsDrillDowns::cashierShare(const QList<ChargeKind>& kinds,
                                                    const std::optional<ChargeOverviewResponseChartsMember>& row) {
    const qint64 memId = row ? row->memId().value_or(0) : 0;
    // The member goes into the member list, and the cashier field carries a marker in place of an
    // id. Code that reads `cashierId` must test for the marker before treating it as a member.
    return filterOfKinds(kinds, [&](StatisticsFilterDataBuilder& b) {
        b.members() = ImmutableList<qint64>{memId};
        b.cashierId() = kShareCashierMarker;
    });
}

std::optional<StatisticsFilterData> ChartsDrillDowns::textField(
    const QList<ChargeKind>& kinds, const std::optional<ChargeOverviewResponseChartsTextField>& row,
    ChargePanelAboveOption option) {
    if (!row) {
        return std::nullopt;
    }
    // A missing text becomes an empty one, so the filter field is set to empty and not left unset.
    const QString value = row->field().value_or(QString());
    return filterOfKinds(kinds, [&](StatisticsFilterDataBuilder& b) {
        if (option == ChargePanelAboveOption::shop) {
            b.shop() = value;
        } else if (option == ChargePanelAboveOption::project) {
            b.project() = value;
        } else {
            b.currency() = value;
        }
    });
}

StatisticsFilterData ChartsDrillDowns::location(const QList<ChargeKind>& kinds,
                                                const std::optional<ChargeOverviewResponseChartsLocation>& row) {
    std::optional<LocationResult> place = row ? ChargeOverviewResponseChartsLocationExtension::locationResult(*row) : std::nullopt;
    // A location with three empty parts still sets `chargeLocation`; leaving it unset would put no
    // place condition in the filter.
    if (!place) {
        // The row of the charges without a place.
        place = LocationResult([](LocationResultBuilder& b) {
            b.country() = QString();
            b.province() = QString();
            b.city() = QString();
        });
    }
    return filterOfKinds(kinds, [&](StatisticsFilterDataBuilder& b) { b.chargeLocation() = place; });
}

ChatRoomStatisticsCharts::ChatRoomStatisticsCharts(Args args, QWidget* parent) : QWidget(parent), _args(std::move(args)) {
    // The layout has to exist before `_rebuild`, which adds the content to it.
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _rebuild();
}

// Passing no charts brings back the loading view.
void ChatRoomStatisticsCharts::setCharts(const std::optional<ChargeOverviewResponseCharts>& charts) {
    // An answer that replaces one (the figures followed a change of the ledger) keeps the place read.
    auto* scrolled = _charts && charts ? qobject_cast<QAbstractScrollArea*>(_content) : nullptr;
    // Read before `_rebuild`, which puts a new widget in `_content`. It is 0 for a first answer
    // and when the old content is not a scroll area.
    const int place = scrolled != nullptr ? scrolled->verticalScrollBar()->value() : 0;
    _charts = charts;
    _rebuild();
    // The area is the timer's context object, so the call is dropped if another rebuild deletes
    // that area first.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(_content); area != nullptr && place > 0) {
        // Once the new column has its height.
        QTimer::singleShot(0, area, [area, place] { area->verticalScrollBar()->setValue(place); });
    }
}

void ChatRoomStatisticsCharts::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // Titles and names are fetched while the column is built, so a new language needs a new
        // column. The scroll position is not carried over here, as it is in `setCharts`.
        _rebuild();
    }
}

void ChatRoomStatisticsCharts::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), getAppThemeExt(this).white);
}

void ChatRoomStatisticsCharts::_open(const std::optional<StatisticsFilterData>& filter, const ChartsDayRange& range) {
    // Without a filter nothing opens, even if a range was given.
    if (filter && _args.drillDown) {
        _args.drillDown(*filter, range);
    }
}

void ChatRoomStatisticsCharts::_rebuild() {
    // A drill-down from inside the old column may bring the new answer: the column goes once its
    // event is over.
    if (_content != nullptr) {
        // Hidden at once because `deleteLater` waits for the event loop; until then the old column
        // would still take its place in the layout beside the new one.
        _content->hide();
        _content->deleteLater();
    }
    _content = nullptr;
    // The sections and the padding belong to the column that is about to be deleted, so the
    // pointers to them have to go now.
    _sections.clear();
    _bottomPadding = nullptr;
    if (!_charts) {
        _content = EmptyView::loading();
        _layout->addWidget(_content, 0, Qt::AlignTop);
        return;
    }
    // Refers into `_charts`, which `setCharts` overwrites. It may be used during this build, but
    // the callbacks have to capture copies of the lists.
    const ChargeOverviewResponseCharts& charts = *_charts;
    const auto texts = S::current();
    const std::shared_ptr<ChatRoom>& room = _args.room;
    const bool taps = static_cast<bool>(_args.drillDown);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(kColumnMargin, kSectionGap, kColumnMargin, kSectionGap);
    layout->setSpacing(kSectionGap);
    // Adding a section to the layout makes it a child of the column, so it is deleted together
    // with it. `_sections` only notes the order.
    const auto add = [&](QWidget* section) {
        _sections << section;
        layout->addWidget(section);
    };
    // A section's callback exists only where taps open something.
    const auto callbackFor = [&](auto toFilter) {
        ChatRoomChartsGrouped::RowCallback callback;
        if (taps) {
            callback = [this, toFilter](const QList<ChargeKind>& kinds, int index) { _open(toFilter(kinds, index)); };
        }
        return callback;
    };

    // The time section is left out when its list is missing; the sections below are always added
    // and hide themselves when they have too few rows.
    if (const auto& days = charts.byDayList()) {
        ChatRoomChartsDay::RowCallback callback;
        if (taps) {
            // Capturing `days` by value copies the list although the name is a reference, so the
            // callback does not depend on `_charts` after a new answer.
            callback = [this, days](const QList<ChargeKind>& kinds, int index) {
                if (index < 0 || index >= days->size()) {
                    return;
                }
                const auto& date = (*days)[index].date();
                // A row without a date still opens, limited by kind but with an empty range.
                _open(filterOfKinds(kinds), date ? ChartsDrillDowns::dayRange(*date) : ChartsDayRange{});
            };
        }
        // Asked anew at each rebuild, with month when the owner gives no function.
        const StatisticsRangeType range = _args.rangeType ? _args.rangeType() : StatisticsRangeType::month;
        add(new ChatRoomChartsDay(texts->statisticsTime(), range, QList(days->begin(), days->end()), std::move(callback)));
    }

    // The same pair of lists goes to the section and to its callback here and below. That is what
    // makes a row index from the section valid in `tappedRow`.
    const auto big = charts.byCategoryOutList();
    const auto bigIn = charts.byCategoryInList();
    add(new ChatRoomChartsCategory(
        texts->statisticsCategory1(), big, bigIn, room, std::nullopt,
        callbackFor([big, bigIn, room](const QList<ChargeKind>& kinds, int index) {
            return ChartsDrillDowns::category(kinds, tappedRow(big, bigIn, kinds, index), room.get(), true);
        })));
    // The second level differs in two ways: it gets the key-to-name table for its cells, and its
    // taps fill the plain category fields (`firstLevel` is false).
    const auto small = charts.bySubCategoryOutList();
    const auto smallIn = charts.bySubCategoryInList();
    add(new ChatRoomChartsCategory(
        texts->statisticsCategory2(), small, smallIn, room, ChargeOverviewResponseChartsExtension::chartCategoryNames(charts),
        callbackFor([small, smallIn, room](const QList<ChargeKind>& kinds, int index) {
            return ChartsDrillDowns::category(kinds, tappedRow(small, smallIn, kinds, index), room.get(), false);
        })));
    const auto members = charts.byMemberOutList();
    const auto membersIn = charts.byMemberInList();
    add(new ChatRoomChartsMember(texts->statisticsMember(), members, membersIn, room, true, {},
                                 callbackFor([members, membersIn](const QList<ChargeKind>& kinds, int index) {
                                     return ChartsDrillDowns::member(kinds, tappedRow(members, membersIn, kinds, index));
                                 })));
    // Shop and project share a row type and differ in lists and title. `option` is captured by
    // value, so a callback keeps the option of its own pass.
    for (const ChargePanelAboveOption option : {ChargePanelAboveOption::shop, ChargePanelAboveOption::project}) {
        const auto out = option == ChargePanelAboveOption::shop ? charts.byStoreOutList() : charts.byProjectOutList();
        const auto in = option == ChargePanelAboveOption::shop ? charts.byStoreInList() : charts.byProjectInList();
        add(new ChatRoomChartsTextField(
            ChargePanelAboveOptionExtension::toStatisticsTitle(option), out, in, {},
            callbackFor([out, in, option](const QList<ChargeKind>& kinds, int index) {
                return ChartsDrillDowns::textField(kinds, tappedRow(out, in, kinds, index), option);
            })));
    }
    const auto places = charts.byLocationOutList();
    const auto placesIn = charts.byLocationInList();
    add(new ChatRoomChartsLocation(
        ChargePanelAboveOptionExtension::toStatisticsTitle(ChargePanelAboveOption::location), places, placesIn,
        callbackFor([places, placesIn](const QList<ChargeKind>& kinds, int index) {
            return std::optional(ChartsDrillDowns::location(kinds, tappedRow(places, placesIn, kinds, index)));
        })));
    const auto currencies = charts.byCurrencyOutList();
    const auto currenciesIn = charts.byCurrencyInList();
    add(new ChatRoomChartsTextField(
        ChargePanelAboveOptionExtension::toStatisticsTitle(ChargePanelAboveOption::currency), currencies, currenciesIn,
        [room](const ChartRowMap& row, const QString& field, const ChartRowMap& value) {
            return currencyTitleFormatter(room.get(), row, field, value);
        },
        callbackFor([currencies, currenciesIn](const QList<ChargeKind>& kinds, int index) {
            return ChartsDrillDowns::textField(kinds, tappedRow(currencies, currenciesIn, kinds, index),
                                               ChargePanelAboveOption::currency);
        })));
    const auto cashiers = charts.byCashierOutList();
    const auto cashiersIn = charts.byCashierInList();
    // Replaces the selector's usual button texts, so the two kinds are named by the cashier's role
    // in each.
    const QMap<ChargeKind, QString> cashierKindNames{
        {ChargeKind::expense, ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::cashier, ChargeKind::expense)},
        {ChargeKind::income, ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::cashier, ChargeKind::income)}};
    add(new ChatRoomChartsMember(
        ChargePanelAboveOptionExtension::toStatisticsTitle(ChargePanelAboveOption::cashier), cashiers, cashiersIn, room,
        false, cashierKindNames, callbackFor([cashiers, cashiersIn](const QList<ChargeKind>& kinds, int index) {
            // `cashier` returns a plain filter, as `location` and `cashierShare` do; it is wrapped
            // to match the optional that the other callbacks return.
            return std::optional(ChartsDrillDowns::cashier(kinds, tappedRow(cashiers, cashiersIn, kinds, index)));
        })));
    const auto shares = charts.byMemberByCashierOutList();
    const auto sharesIn = charts.byMemberByCashierInList();
    add(new ChatRoomChartsMember(
        texts->statisticsPayerReceiverShare(), shares, sharesIn, room, false, {},
        callbackFor([shares, sharesIn](const QList<ChargeKind>& kinds, int index) {
            return std::optional(ChartsDrillDowns::cashierShare(kinds, tappedRow(shares, sharesIn, kinds, index)));
        })));
    // Same section type as the members, but a tap fills `creatorId` instead of the member list.
    const auto creators = charts.byCreatorOutList();
    const auto creatorsIn = charts.byCreatorInList();
    add(new ChatRoomChartsMember(texts->statisticsCreator(), creators, creatorsIn, room, true, {},
                                 callbackFor([creators, creatorsIn](const QList<ChargeKind>& kinds, int index) {
                                     return ChartsDrillDowns::creator(kinds, tappedRow(creators, creatorsIn, kinds, index));
                                 })));

    // A ledger in another time zone shows its warning below the tabs; there the column ends bare.
    if (!room || !room->timeZoneDifferent()) {
        _bottomPadding = bottomPaddingWidget(this);
        layout->addWidget(_bottomPadding);
    }
    // Takes up spare height, so a short column keeps its sections at the top instead of spreading
    // them.
    layout->addStretch(1);
    // `_content` holds the wrapper, not the column, because `setCharts` looks for a scroll area
    // there to read and restore the position.
    _content = wrapSingleChildScrollView(column, _args.ownScrolling);
    _layout->addWidget(_content);
}
