#pragma once

// Statistics, charts and lists of one ledger's charges, computed from the stored charge messages.
// Every sum is kept in integer cents (each charge's amount rounded once to the cent), so the totals
// agree to the cent with the charges a client shows; a figure leaves as a JSON number only at the end.

#include "tests/server/request_params.h"
#include "tests/server/server_state.h"

#include <QDate>
#include <QDateTime>

#include <optional>
#include <string>
#include <vector>

namespace qbtest {

// Which charges a request covers.
struct OverviewQuery {
    // The `cashierId` of a drill-down into the payer and receiver shares: every charge with one.
    static constexpr qint64 kAnyCashier = -111;

    bool allTime = true;
    std::optional<QDate> start;  // inclusive, in the query's offset
    std::optional<QDate> end;    // inclusive
    int offsetMinutes = 480;     // the days of the range and of the day chart are counted here
    int status = message_status::normal;
    // Filter; absent members of the filter do not filter.
    std::optional<qint64> minCents;
    std::optional<qint64> maxCents;
    std::optional<std::string> desc;
    std::optional<std::string> store;
    std::optional<std::string> project;
    std::optional<std::string> currency;
    std::vector<qint64> members;
    std::optional<qint64> creatorId;
    std::optional<qint64> cashierId;
    std::optional<int> kind;
    std::optional<std::string> categoryBig;
    std::optional<std::string> category;
    std::optional<Json> location;

    // From the request's "dateRangeType", "dateRange", "status" and filter parameters, with days in
    // the given offset; none when a parameter is malformed.
    static std::optional<OverviewQuery> fromParams(const RequestParams& params, int offsetMinutes);
    // One of the ranges of the statistics map at `nowUtc`: 0 all, 1 day, 2 month, 3 year, 5 week.
    static OverviewQuery forRange(int rangeType, const QDateTime& nowUtc, int offsetMinutes);
};

// A charge message read once for the computations.
struct ChargeRow {
    const MessageRecord* message = nullptr;
    int kind = 0;  // 1 income, 2 expense
    qint64 cents = 0;
    QDateTime timeUtc;
    std::string itemDate;
    QDate day;
    std::string categoryKey;
    std::string categoryName;
    qint64 creatorMemId = 0;
    std::vector<qint64> memIds;
    qint64 cashierId = 0;
    std::string desc;
    std::string store;
    std::string project;
    std::string currency;  // the foreign currency's code, else the ledger's
    bool foreign = false;
    bool hasLocation = false;
    std::string country;
    std::string province;
    std::string city;
};

class ChargeOverview {
public:
    // Amount in cents of a wire amount: rounded to the nearest cent, halves away from zero.
    static qint64 centsOf(double money);
    // The same of a JSON amount, exactly (0 for anything but a number in the range of amounts).
    static qint64 centsOf(const Json& money);
    // The wire amount of `cents`, exactly.
    static Json moneyOf(qint64 cents);

    ChargeOverview(const LedgerRecord& ledger, const OverviewQuery& query);

    const std::vector<ChargeRow>& rows() const {
        return _rows;
    }
    // The totals record; `dateRangeType` as the request named it.
    Json statistics(int dateRangeType) const;
    Json charts() const;
    // The charges newest first.
    std::vector<const ChargeRow*> newestFirst() const;

    // The totals for the ledger's own range and by range ("0" .. "5", custom null), at `nowUtc`.
    static Json ledgerStatistics(const LedgerRecord& ledger, const QDateTime& nowUtc);
    static Json ledgerStatisticsMap(const LedgerRecord& ledger, const QDateTime& nowUtc);

private:
    bool matches(const ChargeRow& row) const;

    const LedgerRecord& _ledger;
    OverviewQuery _query;
    std::vector<ChargeRow> _rows;
};

}  // namespace qbtest
