/*
 * Turns a ledger's stored charge messages into totals, chart lists and a sorted list. An
 * OverviewQuery, built from request parameters or from a numbered range, says which charges count;
 * the ChargeOverview constructor reads the messages into ChargeRow records and keeps those that
 * match, and the other methods start from these rows. Sums run in integer cents and become JSON
 * amounts when a record is built. The ledger is held by reference and the rows point into its
 * messages, so the ledger must outlive the overview and its messages must not move meanwhile.
 */
#include "tests/server/charge_overview.h"

#include "common/utils/convert/json_exact_number.h"
#include "common/utils/money/money_range.h"
#include "tests/server/json_read.h"
#include "tests/server/zone_time.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace qbtest {

namespace {

// Sums of one chart row.
struct Tally {
    qint64 cents = 0;
    qint64 count = 0;
};

// Rows of a chart list by key; an absent key (no shop, no place) is its own row.
using Groups = std::map<std::pair<bool, std::string>, Tally>;

void add(Groups& groups, bool present, const std::string& key, qint64 cents) {
    // The flag is part of the key, so charges without a value share one row that stays apart from
    // a present but empty key. A new row starts at zero through operator[].
    Tally& tally = groups[{present, present ? key : std::string()}];
    tally.cents += cents;
    tally.count += 1;
}

// Shares of `cents` over `n` members, in whole cents, the remainder going to the first ones.
std::vector<qint64> shares(qint64 cents, std::size_t n) {
    std::vector<qint64> out(n, 0);
    if (n == 0) {
        return out;
    }
    // The split is done on the magnitude and the sign put back, so a negative amount divides like
    // a positive one and the shares add up to `cents` exactly: 1000 over 3 gives 334, 333, 333,
    // and -1000 gives -334, -333, -333.
    const qint64 sign = cents < 0 ? -1 : 1;
    const qint64 magnitude = cents * sign;
    const qint64 base = magnitude / static_cast<qint64>(n);
    qint64 remainder = magnitude % static_cast<qint64>(n);
    for (auto& share : out) {
        share = sign * (base + (remainder > 0 ? 1 : 0));
        remainder -= remainder > 0 ? 1 : 0;
    }
    return out;
}

// The sum is signed and serves as the divisor of the ratios, so it has to cover the same groups
// that rowsOf() lists.
qint64 totalOf(const Groups& groups) {
    qint64 total = 0;
    for (const auto& [key, tally] : groups) {
        total += tally.cents;
    }
    return total;
}

// The rows largest first (then by key), each with its share of the list's total.
template <typename Fill>
Json rowsOf(const Groups& groups, Fill fill) {
    // A map iterates by key, so the rows are copied out to be ordered by amount. Equal amounts
    // fall back to the key, which keeps the order the same from call to call and puts the absent
    // row ahead of present ones with the same sum.
    std::vector<std::pair<std::pair<bool, std::string>, Tally>> sorted(groups.begin(), groups.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a.second.cents != b.second.cents ? a.second.cents > b.second.cents : a.first < b.first;
    });
    const qint64 total = totalOf(groups);
    Json out = Json::array();
    for (const auto& [key, tally] : sorted) {
        // A zero total would divide by zero, so its rows get ratio 0. Sums of 7500 and 2500 give
        // 0.75 and 0.25; with mixed signs a ratio can leave 0 to 1, as 300 and -100 give 1.5 and
        // -0.5.
        const double ratio = total == 0 ? 0.0 : static_cast<double>(tally.cents) / static_cast<double>(total);
        out.push_back(fill(key.first, key.second, ratio, tally));
    }
    return out;
}

// The keys must be decimal numbers, as std::stoll throws on other text; charts() makes them with
// std::to_string. The presence flag is ignored because member groups are added as present.
Json memberRows(const Groups& groups) {
    return rowsOf(groups, [](bool, const std::string& key, double ratio, const Tally& tally) {
        return Json{{"ratio", ratio},
                    {"totalMoney", ChargeOverview::moneyOf(tally.cents)},
                    {"memId", std::stoll(key)},
                    {"rowCount", tally.count}};
    });
}

// The row of the charges without a value leaves `field` out instead of sending an empty text, so a
// client can tell the two apart.
Json textRows(const Groups& groups, const char* field) {
    return rowsOf(groups, [field](bool present, const std::string& key, double ratio, const Tally& tally) {
        Json row{{"ratio", ratio}, {"totalMoney", ChargeOverview::moneyOf(tally.cents)}};
        if (present) {
            row[field] = key;
        }
        row["rowCount"] = tally.count;
        return row;
    });
}

// Qt counts Monday as 1 and Sunday as 7, so a Wednesday goes back 2 days, a Sunday 6 and a Monday
// none.
QDate mondayOf(const QDate& day) {
    return day.addDays(1 - day.dayOfWeek());
}

}  // namespace

// ---- OverviewQuery ----

std::optional<OverviewQuery> OverviewQuery::fromParams(const RequestParams& params, int offsetMinutes) {
    OverviewQuery q;
    q.offsetMinutes = offsetMinutes;
    const qint64 rangeType = params.integer("dateRangeType").value_or(0);
    const std::string range = params.text("dateRange").value_or("");
    // Both a nonzero type and a text are needed; otherwise the query stays on all time and the
    // dates are not looked at.
    if (rangeType != 0 && !range.empty()) {
        // "yyyy/MM/dd-yyyy/MM/dd" or "yyyy/MM/dd-": the dates hold no "-" of their own.
        const auto dash = range.find('-');
        // Without a dash substr takes the whole text, so "2024/03/01" and "2024/03/01-" both set a
        // start and leave the end open.
        const std::string first = range.substr(0, dash);
        const std::string second = dash == std::string::npos ? std::string() : range.substr(dash + 1);
        q.start = zone_time::parseDay(first);
        if (!q.start) {
            return std::nullopt;
        }
        if (!second.empty()) {
            q.end = zone_time::parseDay(second);
            if (!q.end) {
                return std::nullopt;
            }
        }
        // Set after the dates have parsed; matches() compares days only when this is false.
        q.allTime = false;
    }
    // A status that cannot be read as an integer falls back to normal, while an unreadable amount
    // or member list below refuses the whole query.
    if (params.hasValue("status")) {
        q.status = static_cast<int>(params.integer("status").value_or(message_status::normal));
    }
    if (params.hasValue("minMoney")) {
        auto v = params.number("minMoney");
        if (!v) {
            return std::nullopt;
        }
        // Bounds are kept in cents like the rows, so matches() compares integers and a charge
        // exactly on a bound is included.
        q.minCents = ChargeOverview::centsOf(*v);
    }
    if (params.hasValue("maxMoney")) {
        auto v = params.number("maxMoney");
        if (!v) {
            return std::nullopt;
        }
        q.maxCents = ChargeOverview::centsOf(*v);
    }
    q.desc = params.text("desc");
    // An empty search text would be found in any description, so it is dropped as no filter. An
    // empty store or project is kept, and then selects the charges that have none, since matches()
    // compares those for equality.
    if (q.desc && q.desc->empty()) {
        q.desc.reset();
    }
    q.store = params.text("store");
    q.project = params.text("project");
    q.currency = params.text("currency");
    if (params.hasValue("members")) {
        auto ids = params.integers("members");
        if (!ids) {
            return std::nullopt;
        }
        q.members = *ids;
    }
    q.creatorId = params.integer("creatorId");
    q.cashierId = params.integer("cashierId");
    if (auto kind = params.integer("chargeKind")) {
        q.kind = static_cast<int>(*kind);
    }
    q.categoryBig = params.text("categoryBig");
    q.category = params.text("category");
    if (params.hasValue("location")) {
        // With exceptions turned off, broken JSON comes back as a discarded value, which is not an
        // object and so is refused by the same check as a wrong type.
        const Json location = Json::parse(params.text("location").value_or(""), nullptr, false);
        if (!location.is_object()) {
            return std::nullopt;
        }
        q.location = location;
    }
    return q;
}

OverviewQuery OverviewQuery::forRange(int rangeType, const QDateTime& nowUtc, int offsetMinutes) {
    OverviewQuery q;
    q.offsetMinutes = offsetMinutes;
    // The day is taken in the given offset, since near midnight the same instant belongs to
    // different days, and so perhaps to another week, month or year, in different zones.
    const QDate today = zone_time::dayAt(nowUtc, offsetMinutes);
    switch (rangeType) {
        case 1:
            q.start = today;
            q.end = today;
            break;
        case 2:
            q.start = QDate(today.year(), today.month(), 1);
            // The last day is found from the first of the next month, which handles month lengths
            // and leap years: February 2024 goes to 1 March and back to 29 February.
            q.end = q.start->addMonths(1).addDays(-1);
            break;
        case 3:
            q.start = QDate(today.year(), 1, 1);
            q.end = QDate(today.year(), 12, 31);
            break;
        case 5:
            q.start = mondayOf(today);
            q.end = q.start->addDays(6);
            break;
        // Type 0, and a type without a case here such as 4, leaves the query on all time with no
        // days set.
        default:
            return q;
    }
    q.allTime = false;
    return q;
}

// ---- ChargeOverview ----

qint64 ChargeOverview::centsOf(double money) {
    // llround has no defined result for infinity or NaN, so these count as 0.
    if (!std::isfinite(money)) {
        return 0;
    }
    // llround takes halves away from zero: 0.125 becomes 12.5 and then 13 cents, and -0.125
    // becomes -13.
    return static_cast<qint64>(std::llround(money * 100.0));
}

qint64 ChargeOverview::centsOf(const Json& money) {
    const std::optional<Decimal> value = jsonDecimal(money);
    if (!value || !inMoneyRange(*value)) {
        return 0;
    }
    // The amount is rounded to the cent before it is scaled, so the product is whole: 12.34
    // becomes 1234. The work stays in Decimal, without the binary error a double brings.
    return (roundMoney(*value) * Decimal(100)).toWholeNumber().value_or(0);
}

Json ChargeOverview::moneyOf(qint64 cents) {
    // The double when it carries the cents, else the exact number: 100000000000000.01 stays itself.
    return jsonRealNumber(Decimal::fromUnits(cents, 2).toStdString(), static_cast<double>(cents) / 100.0);
}

// A row is filled completely before matches() sees it, because the filter looks at derived values
// such as the cents, the day and the location flag and not at the message itself.
ChargeOverview::ChargeOverview(const LedgerRecord& ledger, const OverviewQuery& query)
    : _ledger(ledger), _query(query) {
    for (const MessageRecord& m : ledger.messages) {
        if (!m.isCharge() || m.status() != query.status) {
            continue;
        }
        // The message is const here, and operator[] on a const Json does not create a missing key,
        // so a charge message must hold both loadData and accountingItem.
        const Json& item = m.send["loadData"]["accountingItem"];
        ChargeRow row;
        row.message = &m;
        row.kind = valueOr<int>(item, "type", 0);
        row.cents = centsOf(item.is_object() && item.contains("money") ? item["money"] : Json());
        row.itemDate = textOf(item, "itemDate");
        const auto itemTime = zone_time::fromZone8Text(row.itemDate);
        const auto serverTime = zone_time::fromZone8Text(textOf(m.send, "serverDate"));
        // The charge's own date comes first, then the time the server took the message, then the
        // epoch, so that a row has a time to sort and compare by.
        row.timeUtc = itemTime ? *itemTime : serverTime.value_or(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
        // The text is rebuilt from the fallback time, so the range that statistics() reports from
        // itemDate agrees with the time used for ordering.
        if (!itemTime) {
            row.itemDate = zone_time::zone8Text(row.timeUtc);
        }
        // The text is in zone 8 but the day follows the query's offset: 2024/03/01 00:30 in zone 8
        // is 16:30 UTC the day before, so at offset 0 it counts for 29 February.
        row.day = zone_time::dayAt(row.timeUtc, query.offsetMinutes);
        row.categoryKey = textOf(item, "categoryKey");
        const CategoryRecord* category = ledger.categoryByKey(row.categoryKey);
        // The tree's present name wins over the one stored in the charge, so older charges show a
        // renamed category under its new name.
        row.categoryName = category != nullptr ? category->name : textOf(item, "categoryName");
        row.creatorMemId = m.memId();
        if (item.contains("memIds") && item["memIds"].is_array()) {
            for (const auto& id : item["memIds"]) {
                // Entries that are not integers are skipped; if none is left, the charge counts as
                // one for nobody in particular.
                if (id.is_number_integer()) {
                    row.memIds.push_back(id.get<qint64>());
                }
            }
        }
        row.cashierId = valueOr<qint64>(item, "cashierId", 0);
        row.desc = textOf(item, "desc");
        row.store = textOf(item, "store");
        row.project = textOf(item, "project");
        const Json foreign = item.contains("foreignCurrency") ? item["foreignCurrency"] : Json();
        // An object without a code does not make a charge foreign, and its currency is then the
        // ledger's.
        row.foreign = foreign.is_object() && !textOf(foreign, "code").empty();
        row.currency = row.foreign ? textOf(foreign, "code") : ledger.currency;
        const Json location = item.contains("location") ? item["location"] : Json();
        row.country = textOf(location, "country");
        row.province = textOf(location, "province");
        row.city = textOf(location, "city");
        row.hasLocation = !row.country.empty() || !row.province.empty() || !row.city.empty();
        if (matches(row)) {
            _rows.push_back(std::move(row));
        }
    }
}

// The filters are joined by "and": the first that fails rejects the row, and an unset one lets it
// pass.
bool ChargeOverview::matches(const ChargeRow& row) const {
    const OverviewQuery& q = _query;
    if (!q.allTime && ((q.start && row.day < *q.start) || (q.end && row.day > *q.end))) {
        return false;
    }
    if ((q.minCents && row.cents < *q.minCents) || (q.maxCents && row.cents > *q.maxCents)) {
        return false;
    }
    // The search is a plain byte match anywhere in the description, so it is case-sensitive.
    if (q.desc && row.desc.find(*q.desc) == std::string::npos) {
        return false;
    }
    if ((q.store && row.store != *q.store) || (q.project && row.project != *q.project)) {
        return false;
    }
    // An empty currency asks for the charges in the ledger's own currency.
    if (q.currency && (q.currency->empty() ? row.foreign : row.currency != *q.currency)) {
        return false;
    }
    // Member 0 is the charts' row of the charges for nobody in particular.
    const auto asked = [&](qint64 id) { return std::find(q.members.begin(), q.members.end(), id) != q.members.end(); };
    // One asked member among the charge's members is enough: with 0 and 7 asked, a charge for 7
    // and 9 passes, one for nobody passes, and one for 9 alone does not.
    const bool forAsked = row.memIds.empty() ? asked(0) : std::any_of(row.memIds.begin(), row.memIds.end(), asked);
    if (!q.members.empty() && !forAsked) {
        return false;
    }
    // Cashier 0 asks for the charges without payer or receiver, the marker for those with one.
    if (q.cashierId && (*q.cashierId == OverviewQuery::kAnyCashier ? row.cashierId <= 0 : row.cashierId != *q.cashierId)) {
        return false;
    }
    if ((q.creatorId && row.creatorMemId != *q.creatorId) || (q.kind && row.kind != *q.kind)) {
        return false;
    }
    if (q.categoryBig) {
        const CategoryRecord* big = _ledger.bigOf(row.categoryKey);
        // A category without a big one stands for itself, the same fallback charts() uses, so the
        // key of a chart row selects the charges summed in it.
        if ((big != nullptr ? big->key : row.categoryKey) != *q.categoryBig) {
            return false;
        }
    }
    if (q.category && row.categoryKey != *q.category) {
        return false;
    }
    if (q.location) {
        const std::string country = textOf(*q.location, "country");
        const std::string province = textOf(*q.location, "province");
        const std::string city = textOf(*q.location, "city");
        // A location without names asks for the charges that have no location. This return ends
        // the method, so a filter added below the location block would be skipped for such a
        // query.
        if (country.empty() && province.empty() && city.empty()) {
            return !row.hasLocation;
        }
        // Only the names given are compared, so a country alone takes in all its provinces and
        // cities.
        if ((!country.empty() && country != row.country) || (!province.empty() && province != row.province) ||
            (!city.empty() && city != row.city)) {
            return false;
        }
    }
    return true;
}

Json ChargeOverview::statistics(int dateRangeType) const {
    qint64 in = 0;
    qint64 out = 0;
    qint64 inCount = 0;
    qint64 outCount = 0;
    const ChargeRow* first = nullptr;
    const ChargeRow* last = nullptr;
    for (const ChargeRow& row : _rows) {
        if (row.kind == 1) {
            in += row.cents;
            ++inCount;
        } else if (row.kind == 2) {
            out += row.cents;
            ++outCount;
        }
        // The date range spans rows of any kind, while the sums above take kinds 1 and 2; a charge
        // of kind 0 can thus widen the range without changing a total.
        if (first == nullptr || row.timeUtc < first->timeUtc) {
            first = &row;
        }
        if (last == nullptr || row.timeUtc > last->timeUtc) {
            last = &row;
        }
    }
    Json stats{{"familyId", _ledger.familyId},  {"inTotalMoney", moneyOf(in)},
               {"inRowCount", inCount},         {"outRowCount", outCount},
               {"outTotalMoney", moneyOf(out)}, {"balanceTotalMoney", moneyOf(in - out)},
               {"dateRangeType", dateRangeType}};
    // With no rows the two date fields are left out. `last` is set whenever `first` is, so one
    // check covers both.
    if (first != nullptr) {
        stats["itemDateRangeStart"] = first->itemDate;
        stats["itemDateRangeEnd"] = last->itemDate;
    }
    return stats;
}

Json ChargeOverview::charts() const {
    struct Day {
        qint64 in = 0, out = 0, inCount = 0, outCount = 0;
    };
    // Ordered by date, so the day list comes out ascending; a day without income or expense has no
    // entry.
    std::map<QDate, Day> days;
    // The arrays are indexed by the kind itself, 1 or 2, which is why they have three slots.
    Groups category[3], subCategory[3], member[3], creator[3], cashier[3], memberByCashier[3], store[3], project[3],
        location[3], currency[3];
    for (const ChargeRow& row : _rows) {
        if (row.kind != 1 && row.kind != 2) {
            continue;
        }
        const int k = row.kind;
        Day& day = days[row.day];
        (k == 1 ? day.in : day.out) += row.cents;
        (k == 1 ? day.inCount : day.outCount) += 1;
        const CategoryRecord* big = _ledger.bigOf(row.categoryKey);
        add(category[k], true, big != nullptr ? big->key : row.categoryKey, row.cents);
        add(subCategory[k], true, row.categoryKey, row.cents);
        // A charge for nobody goes whole to member 0, the row that a filter on member 0 selects.
        const std::vector<qint64> forWhom = row.memIds.empty() ? std::vector<qint64>{0} : row.memIds;
        const std::vector<qint64> split = shares(row.cents, forWhom.size());
        for (std::size_t i = 0; i < forWhom.size(); ++i) {
            // The split keeps the member rows adding up to the charges: 100 cents for three
            // members count as 34, 33 and 33. The charge is counted once for each of them, so
            // these counts can exceed the number of charges.
            add(member[k], true, std::to_string(forWhom[i]), split[i]);
            if (row.cashierId > 0) {
                add(memberByCashier[k], true, std::to_string(forWhom[i]), split[i]);
            }
        }
        add(creator[k], true, std::to_string(row.creatorMemId), row.cents);
        add(cashier[k], true, std::to_string(row.cashierId), row.cents);
        add(store[k], !row.store.empty(), row.store, row.cents);
        add(project[k], !row.project.empty(), row.project, row.cents);
        // Empty parts keep their separators, so a country X and province Y without a city give
        // "X||Y||" and the position tells which part is which.
        add(location[k], row.hasLocation, row.country + "||" + row.province + "||" + row.city, row.cents);
        add(currency[k], !row.currency.empty(), row.currency, row.cents);
    }
    Json byDay = Json::array();
    for (const auto& [date, day] : days) {
        byDay.push_back(Json{{"date", zone_time::dayText(date)},
                             {"inTotalMoney", moneyOf(day.in)},
                             {"outTotalMoney", moneyOf(day.out)},
                             {"inRowCount", day.inCount},
                             {"outRowCount", day.outCount}});
    }
    // Serves big categories and subcategories alike, as both are looked up by key in the same
    // tree.
    auto categoryRows = [this](const Groups& groups) {
        return rowsOf(groups, [this](bool, const std::string& key, double ratio, const Tally& tally) {
            const CategoryRecord* c = _ledger.categoryByKey(key);
            std::string name = c != nullptr ? c->name : std::string();
            if (name.empty()) {
                // A category no longer in the tree keeps the name its charges carry.
                for (const ChargeRow& row : _rows) {
                    if (row.categoryKey == key && !row.categoryName.empty()) {
                        name = row.categoryName;
                        break;
                    }
                }
            }
            return Json{{"categoryKey", key},
                        {"categoryName", name},
                        {"ratio", ratio},
                        {"totalMoney", moneyOf(tally.cents)},
                        {"rowCount", tally.count}};
        });
    };
    const int in = 1;
    const int out = 2;
    return Json{{"byDayList", std::move(byDay)},
                {"byCategoryInList", categoryRows(category[in])},
                {"byCategoryOutList", categoryRows(category[out])},
                {"bySubCategoryInList", categoryRows(subCategory[in])},
                {"bySubCategoryOutList", categoryRows(subCategory[out])},
                {"byMemberInList", memberRows(member[in])},
                {"byMemberOutList", memberRows(member[out])},
                {"byCreatorInList", memberRows(creator[in])},
                {"byCreatorOutList", memberRows(creator[out])},
                {"byCashierInList", memberRows(cashier[in])},
                {"byCashierOutList", memberRows(cashier[out])},
                {"byMemberByCashierInList", memberRows(memberByCashier[in])},
                {"byMemberByCashierOutList", memberRows(memberByCashier[out])},
                {"byStoreOutList", textRows(store[out], "field")},
                {"byStoreInList", textRows(store[in], "field")},
                {"byProjectOutList", textRows(project[out], "field")},
                {"byProjectInList", textRows(project[in], "field")},
                {"byLocationOutList", textRows(location[out], "location")},
                {"byLocationInList", textRows(location[in], "location")},
                {"byCurrencyOutList", textRows(currency[out], "field")},
                {"byCurrencyInList", textRows(currency[in], "field")}};
}

// The pointers refer to this object's rows and are good only while it lives. Charges of the same
// time are ordered by message id, the higher first.
std::vector<const ChargeRow*> ChargeOverview::newestFirst() const {
    std::vector<const ChargeRow*> out;
    for (const ChargeRow& row : _rows) {
        out.push_back(&row);
    }
    std::stable_sort(out.begin(), out.end(), [](const ChargeRow* a, const ChargeRow* b) {
        return a->timeUtc != b->timeUtc ? a->timeUtc > b->timeUtc : a->message->msgId() > b->message->msgId();
    });
    return out;
}

Json ChargeOverview::ledgerStatistics(const LedgerRecord& ledger, const QDateTime& nowUtc) {
    int range = ledger.statisticsRangeType;
    // Custom (4) and values outside 0 to 5 become the month range, and the record names the range
    // really used, not the stored one.
    if (range < 0 || range > 5 || range == 4) {
        range = 2;
    }
    return ChargeOverview(ledger, OverviewQuery::forRange(range, nowUtc, ledger.timeZone)).statistics(range);
}

Json ChargeOverview::ledgerStatisticsMap(const LedgerRecord& ledger, const QDateTime& nowUtc) {
    Json map = Json::object();
    // Each range gets an overview of its own, so the ledger's messages are read five times for one
    // map; 4 has no dates to compute from and stays null.
    for (int range = 0; range <= 5; ++range) {
        if (range == 4) {
            map["4"] = nullptr;
            continue;
        }
        map[std::to_string(range)] =
            ChargeOverview(ledger, OverviewQuery::forRange(range, nowUtc, ledger.timeZone)).statistics(range);
    }
    return map;
}

}  // namespace qbtest
