/*
 * Answers read requests with figures computed from the server state at the time of the call. The
 * three ledger requests share one path: find the caller's ledger, build a query from the
 * parameters and a day offset in minutes, and let ChargeOverview work out totals, charts or rows.
 * The administrators' request takes no ledger and counts across the whole state instead.
 */
#include "tests/server/overview_endpoints.h"

#include "tests/server/charge_overview.h"
#include "tests/server/zone_time.h"

#include <QTimeZone>

namespace qbtest {

namespace {

using Access = ServerContext::Access;

// Type of a service administrator's profile.
constexpr int kAdministratorType = 99;
// A larger page size is refused, not cut down to this.
constexpr qint64 kMostPerPage = 100000;

}  // namespace

// The list handler keeps a reference to the context for its textCoordinates, so the context must
// outlive the handlers.
void installOverviewEndpoints(ServerContext& context) {
    context.api("GET", "/accounting/item/stats", Access::signedIn, [](Call& call) {
        LedgerRecord* ledger = call.myLedger();
        if (ledger == nullptr) {
            return Refusal::ledger();
        }
        const auto query = OverviewQuery::fromParams(call.params, ledger->timeZone);
        if (!query) {
            return Refusal::badRequest();
        }
        // A missing or unreadable range type counts as 0 and is not refused.
        const int rangeType = static_cast<int>(call.params.integer("dateRangeType").value_or(0));
        return Reply::ok(ChargeOverview(*ledger, *query).statistics(rangeType));
    });

    context.api("GET", "/accounting/item/chart", Access::signedIn, [](Call& call) {
        LedgerRecord* ledger = call.myLedger();
        if (ledger == nullptr) {
            return Refusal::ledger();
        }
        // Days of the charts are the caller's days when it names its offset (whole hours).
        int offset = ledger->timeZone;
        // An explicit null counts as not given and leaves the ledger's own offset in place.
        if (call.params.hasValue("timeZone")) {
            const auto hours = call.params.integer("timeZone");
            // Text such as 5.5 or +8 does not read as an integer and is refused too, rather than
            // falling back to the ledger's offset.
            if (!hours || *hours < -14 || *hours > 14) {
                return Refusal::badRequest("时区不正确");
            }
            // Hours become minutes, the unit of the ledger's offset: 8 gives 480, -3 gives -180.
            offset = static_cast<int>(*hours) * 60;
        }
        const auto query = OverviewQuery::fromParams(call.params, offset);
        if (!query) {
            return Refusal::badRequest();
        }
        return Reply::ok(ChargeOverview(*ledger, *query).charts());
    });

    context.api("GET", "/accounting/item/list", Access::signedIn, [&context](Call& call) {
        LedgerRecord* ledger = call.myLedger();
        if (ledger == nullptr) {
            return Refusal::ledger();
        }
        const auto query = OverviewQuery::fromParams(call.params, ledger->timeZone);
        // Despite its name, offset is a page number that starts at 1, not a count of rows to skip.
        const qint64 page = call.params.integer("offset").value_or(1);
        const qint64 size = call.params.integer("size").value_or(50);
        if (!query || page < 1 || size < 1 || size > kMostPerPage) {
            return Refusal::badRequest();
        }
        const ChargeOverview overview(*ledger, *query);
        const auto rows = overview.newestFirst();
        Json list = Json::array();
        const qint64 total = static_cast<qint64>(rows.size());
        // With 120 rows, page 3 of size 50 covers indexes 100 to 119. A page past the end gives an
        // empty list, not an error.
        for (qint64 i = (page - 1) * size; i < total && i < page * size; ++i) {
            list.push_back(call.state.viewOf(*rows[static_cast<std::size_t>(i)]->message, ledger->familyId, call.userId,
                                             context.textCoordinates));
        }
        // The page figures go into the envelope beside the list. Pages are rounded up: 120 rows at
        // 50 give 169 / 50 = 3, and no rows give 0 pages.
        Reply reply = Reply::ok(std::move(list));
        (*reply.envelope)["page"] =
            Json{{"pageNum", page}, {"pageSize", size}, {"total", total}, {"pages", (total + size - 1) / size}};
        return reply;
    });

    // Decided by the token's user on the server, whatever the client believes about itself.
    context.api("GET", "/accounting/item/adminStats", Access::signedIn, [](Call& call) {
        if (call.me().type != kAdministratorType) {
            return Refusal::forbidden();
        }
        qint64 ledgers = 0;
        qint64 messages = 0;
        qint64 charges = 0;
        for (const auto& [id, ledger] : call.state.ledgers) {
            // A deleted ledger drops out together with its messages and charges.
            if (ledger.deleted) {
                continue;
            }
            ++ledgers;
            for (const auto& m : ledger.messages) {
                ++messages;
                // Messages count whatever their status, charges just while their status is normal.
                charges += m.isCharge() && m.status() == message_status::normal ? 1 : 0;
            }
        }
        qint64 users = 0;
        qint64 online = 0;
        for (const auto& [id, user] : call.state.users) {
            users += user.unregistered ? 0 : 1;
        }
        for (const auto& [id, presence] : call.state.presence) {
            online += presence == 1 ? 1 : 0;
        }
        // New users of each of the last seven days (UTC+8), today last.
        const QDate today = zone_time::dayAt(call.now, 480);
        Json daily = Json::array();
        for (int back = 6; back >= 0; --back) {
            const QDate day = today.addDays(-back);
            qint64 count = 0;
            for (const auto& [id, user] : call.state.users) {
                const QDateTime added = QDateTime::fromMSecsSinceEpoch(user.addTimeMs, QTimeZone::utc());
                // Days are cut at midnight UTC+8, so a user added at 17:00 UTC counts for the next
                // day. Unregistered users are included here but not in userCount, so the seven
                // figures can add up to more than it.
                count += zone_time::dayAt(added, 480) == day ? 1 : 0;
            }
            daily.push_back(Json{{"strDate", day.toString(QStringLiteral("yyyy-MM-dd")).toStdString()},
                                 {"intValue", count}});
        }
        return Reply::ok(Json{{"userCount", users},
                              {"familyCount", ledgers},
                              {"messageCount", messages},
                              {"chargeCount", charges},
                              {"onlineCount", online},
                              {"userNewCounts", daily}});
    });
}

}  // namespace qbtest
