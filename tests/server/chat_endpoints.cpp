/*
 * Registers the chat and charge calls: paging messages, sending, changing a charge, marking as
 * read, recalling, deleting, pinging, reading one item and opening the event stream. The handlers
 * that change messages check the input, the ledger and the caller's membership first, then change
 * the state and push events. A changed or withdrawn message stays stored, and a notice message
 * appended to the ledger tells clients about it. Since an append may move the ledger's messages,
 * pointers and references to them have to be fetched again afterwards.
 */
#include "tests/server/chat_endpoints.h"

#include "common/utils/convert/json_exact_number.h"
#include "tests/server/charge_overview.h"
#include "tests/server/zone_time.h"

#include <algorithm>
#include <set>

namespace qbtest {

namespace {

using Access = ServerContext::Access;

// Messages of one page of the list.
constexpr std::size_t kPageSize = 20;
// Most messages one "next" answer carries; the client asks again from the last one it got.
constexpr std::size_t kMostNext = 500;

// These are the numbers a request carries. The enum is unscoped so they compare directly with the
// plain int read from JSON, which may hold other values too.
enum Direction { next = 1, prev = 2, recent = 3 };

// Recalled and deleted messages stay in the ledger but drop out of the pages and of the replay on
// connect through this test.
bool isListed(const MessageRecord& m) {
    return m.status() == message_status::normal;
}

// The ledger's messages the entry asks for, ascending.
std::vector<const MessageRecord*> pageOf(const LedgerRecord& ledger, qint64 msgId, int direction) {
    // The result keeps the ledger's order and points into its messages, so it must be used up
    // before anything is appended.
    std::vector<const MessageRecord*> listed;
    for (const auto& m : ledger.messages) {
        if (isListed(m)) {
            listed.push_back(&m);
        }
    }
    // Without a position, or with an unknown direction, the latest page is given: of 45 listed
    // messages, those at indexes 25 to 44.
    if (msgId <= 0 || direction == recent || (direction != next && direction != prev)) {
        const std::size_t from = listed.size() > kPageSize ? listed.size() - kPageSize : 0;
        return {listed.begin() + static_cast<std::ptrdiff_t>(from), listed.end()};
    }
    if (direction == next) {
        std::vector<const MessageRecord*> out;
        for (const MessageRecord* m : listed) {
            // Strictly above the position, and filled from the oldest on, so a client that asks
            // again from the last message it got sees neither a gap nor a repeat.
            if (m->msgId() > msgId && out.size() < kMostNext) {
                out.push_back(m);
            }
        }
        return out;
    }
    std::vector<const MessageRecord*> below;
    for (const MessageRecord* m : listed) {
        if (m->msgId() < msgId) {
            below.push_back(m);
        }
    }
    // The page is the one closest below the position: with ids 1 to 45 and position 30, it holds
    // 10 to 29, still ascending.
    const std::size_t from = below.size() > kPageSize ? below.size() - kPageSize : 0;
    return {below.begin() + static_cast<std::ptrdiff_t>(from), below.end()};
}

// The message of a call's "id" (text) in one of the caller's ledgers where `memId` is the caller's.
struct Located {
    // Both pointers are set or both are null, so callers test the message alone.
    LedgerRecord* ledger = nullptr;
    MessageRecord* message = nullptr;
};

Located locate(Call& call, const std::string& dbId) {
    // Only the caller's own ledgers are searched, so a message of someone else's ledger looks the
    // same as one that does not exist.
    for (LedgerRecord* ledger : call.state.ledgersOf(call.userId)) {
        if (MessageRecord* m = ledger->messageByDbId(dbId)) {
            return {ledger, m};
        }
    }
    return {};
}

// Whether the member may change or remove the message: their own always; another member's charge
// only while the ledger allows editing others' charges, or for an administrator.
bool mayChange(const LedgerRecord& ledger, const MessageRecord& message, const MemberRecord& member) {
    // The three conditions are alternatives. A forbidMemberEdite of zero or below lets any member
    // change any message, and a positive one leaves it to the author and to a manageFlag of 1.
    return message.memId() == member.memId || member.manageFlag == 1 || ledger.forbidMemberEdite <= 0;
}

// No value means the item is accepted; otherwise the reply is the refusal to send. Both sending
// and changing a charge run this before they touch the state.
std::optional<Reply> checkAccountingItem(const Json& item) {
    const std::optional<Decimal> money =
        item.is_object() && item.contains("money") ? jsonDecimal(item["money"]) : std::nullopt;
    if (!money) {
        return Refusal::badRequest("金额不正确");
    }
    // Type 0 is accepted beside income and expense; ChargeOverview leaves such charges out of its
    // totals and charts.
    if (!item.contains("type") || !item["type"].is_number_integer() || item["type"].get<int>() < 0 ||
        item["type"].get<int>() > 2) {
        return Refusal::badRequest("收支类型不正确");
    }
    // An absent or null date passes, but one that is present must be readable text, since the day
    // and the order of the charge are computed from it.
    if (item.contains("itemDate") && !item["itemDate"].is_null() &&
        (!item["itemDate"].is_string() || !zone_time::fromZone8Text(item["itemDate"].get<std::string>()))) {
        return Refusal::badRequest("时间不正确");
    }
    // The client's keypad takes at most 14 digits before the point (99,999,999,999,999.99).
    if (money->abs() >= Decimal(100'000'000'000'000)) {
        return Refusal::badRequest("金额不正确");
    }
    return std::nullopt;
}

// The message without its change log, as a version entry holds it.
Json bare(const Json& send) {
    // Works on a copy, so the stored message is untouched. Erasing a key that is not there does
    // nothing.
    Json out = send;
    out.erase("updates");
    return out;
}

}  // namespace

// The handlers keep a reference to the context, so it must live as long as the routes do. Those
// that alter stored messages or read positions set call.changed after the change.
void installChatEndpoints(ServerContext& context) {
    context.api("POST", "/chat/message/list", Access::signedIn, [&context](Call& call) {
        const Json list = call.params.value("familyList");
        if (!list.is_array()) {
            return Refusal::badRequest();
        }
        Json out = Json::array();
        // One bad entry refuses the whole call, and the results gathered for earlier entries are
        // dropped.
        for (const auto& entry : list) {
            if (!entry.is_object() || !entry.contains("familyId") || !entry["familyId"].is_number_integer()) {
                return Refusal::badRequest();
            }
            LedgerRecord* ledger = call.state.ledger(entry["familyId"].get<qint64>());
            if (ledger == nullptr || !ledger->hasUser(call.userId)) {
                return Refusal::ledger();
            }
            // An absent memId counts as 0 and skips the member check. One that is not an integer
            // becomes -1, so it goes through the check instead of passing as absent.
            const qint64 memId =
                entry.value("memId", Json(0)).is_number_integer() ? entry.value("memId", qint64{0}) : -1;
            if (memId != 0 && call.myMember(*ledger, memId) == nullptr) {
                return Refusal::member();
            }
            // An unreadable position becomes 0, for which pageOf() gives the latest page.
            const qint64 msgId =
                entry.value("msgId", Json(0)).is_number_integer() ? entry.value("msgId", qint64{0}) : 0;
            const int direction =
                entry.value("direction", Json(3)).is_number_integer() ? entry.value("direction", 3) : 3;
            Json messages = Json::array();
            for (const MessageRecord* m : pageOf(*ledger, msgId, direction)) {
                messages.push_back(call.state.viewOf(*m, ledger->familyId, call.userId, context.textCoordinates));
            }
            // The figures cover the ledger's ranges and not just the messages of this page, so
            // they are the same whichever page is asked for.
            out.push_back(Json{{"familyId", ledger->familyId},
                               {"familyStatistics", ChargeOverview::ledgerStatistics(*ledger, call.now)},
                               {"familyStatisticsMap", ChargeOverview::ledgerStatisticsMap(*ledger, call.now)},
                               {"messageVOList", std::move(messages)}});
        }
        return Reply::ok(std::move(out));
    });

    context.api("POST", "/chat/message/send", Access::signedIn, [&context](Call& call) {
        const std::string guid = call.params.text("guid").value_or("");
        // The length is counted in bytes. The guid must not be empty, because it is what
        // recognises a repeated send.
        if (guid.empty() || guid.size() > 64) {
            return Refusal::badRequest("guid不正确");
        }
        LedgerRecord* ledger = call.myLedger();
        if (ledger == nullptr) {
            return Refusal::ledger();
        }
        const qint64 memId = call.params.integer("memId").value_or(0);
        if (call.myMember(*ledger, memId) == nullptr) {
            return Refusal::member();
        }
        // A repeat of a message already taken answers the stored message and changes nothing.
        for (auto& [id, other] : call.state.ledgers) {
            // All ledgers are searched, not only the one named, so a guid taken in one ledger is
            // refused in another. The search comes before the content checks, so a repeat is
            // answered even if its content differs.
            if (const MessageRecord* stored = other.messageByGuid(guid)) {
                if (other.familyId != ledger->familyId) {
                    return Refusal::badRequest("guid不正确");
                }
                return Reply::ok(call.state.viewOf(*stored, ledger->familyId, call.userId, context.textCoordinates));
            }
        }
        Json loadData = call.params.value("loadData");
        if (!loadData.is_object()) {
            return Refusal::badRequest("消息内容不正确");
        }
        int type = 0;
        if (call.params.hasValue("loadDataType")) {
            const auto given = call.params.integer("loadDataType");
            // Only the types from text to charge can be sent by a client in this call.
            if (!given || *given < load_type::text || *given > load_type::charge) {
                return Refusal::badRequest("消息类型不正确");
            }
            type = static_cast<int>(*given);
        } else {
            // Without a stated type the content decides: an accountingItem that is an object makes
            // a charge, anything else a text.
            type = loadData.contains("accountingItem") && loadData["accountingItem"].is_object() ? load_type::charge
                                                                                                 : load_type::text;
        }
        Json stored = Json::object();
        // The stored content is built afresh, so just the text and the item are taken over and
        // other fields of the request are dropped. A missing text is stored as null, which a
        // charge may have but a text message may not.
        stored["text"] = loadData.contains("text") ? loadData["text"] : Json();
        if (type == load_type::charge) {
            const Json item = loadData.contains("accountingItem") ? loadData["accountingItem"] : Json();
            if (auto refused = checkAccountingItem(item)) {
                return *refused;
            }
            // Normalizing comes after the check, so it works on an item whose amount, type and
            // date have been accepted.
            stored["accountingItem"] = ServerState::normalizeAccountingItem(item, call.state.uploads);
        } else if (!stored["text"].is_string() || stored["text"].get<std::string>().empty()) {
            return Refusal::badRequest("消息内容不正确");
        }
        const std::string clientDate = call.params.text("clientDate").value_or("");
        const int clientTimezone = static_cast<int>(call.params.integer("clientTimezone").value_or(0));
        // The reference points into the ledger's messages and stays good here because nothing more
        // is appended before the reply. `stored` is moved from and must not be read again.
        MessageRecord& message = call.state.appendMessage(*ledger, memId, call.userId, guid, type, std::move(stored),
                                                          call.now, clientDate, clientTimezone);
        call.changed = true;
        context.pushMessage(call.state, *ledger, message, "FAMILY_MESSAGE_NEW",
                            call.params.text("deviceSequence").value_or(""));
        // Comes after the append so the figures include the new message. It runs for a text too,
        // unlike recall and delete, which push figures only when a charge was withdrawn.
        context.pushStatistics(call.state, *ledger, call.now);
        return Reply::ok(call.state.viewOf(message, ledger->familyId, call.userId, context.textCoordinates));
    });

    context.api("POST", "/chat/message/updateAccountingItem", Access::signedIn, [&context](Call& call) {
        LedgerRecord* ledger = call.myLedger();
        if (ledger == nullptr) {
            return Refusal::ledger();
        }
        MemberRecord* member = call.myMember(*ledger, call.params.integer("memId").value_or(0));
        if (member == nullptr) {
            return Refusal::member();
        }
        MessageRecord* message = ledger->message(call.params.integer("msgId").value_or(0));
        const std::string id = call.params.text("id").value_or("");
        const std::string guid = call.params.text("guid").value_or("");
        // The msgId finds the message; id and guid are optional and, when given, must name the
        // same one. A withdrawn charge or a text is answered as not found.
        if (message == nullptr || !message->isCharge() || message->status() != message_status::normal ||
            (!id.empty() && id != message->dbId()) || (!guid.empty() && guid != message->guid())) {
            return Refusal::notFound("账目不存在");
        }
        if (!mayChange(*ledger, *message, *member)) {
            return Refusal::forbidden("不能修改他人的账目");
        }
        const Json item = call.params.value("accountingItem");
        // Checked before the log is begun, so a refused change leaves no version entry behind.
        if (auto refused = checkAccountingItem(item)) {
            return *refused;
        }
        // The first change keeps the charge as it was sent as the oldest entry of its log.
        if (message->versions.empty()) {
            // Built in the form of an update notice, with the whole message under updateMessage,
            // because the later entries of the log are copies of such notices.
            Json original{{"guid", message->guid() + "-v1"},
                          {"serverDate", message->send.value("serverDate", std::string())},
                          {"msgId", message->msgId()},
                          {"familyId", ledger->familyId},
                          {"memId", message->memId()},
                          {"loadDataType", load_type::statusMessageUpdate},
                          {"loadData", {{"updateMessage", bare(message->send)}}}};
            message->versions.push_back(std::move(original));
        }
        const std::string now = zone_time::zone8Text(call.now);
        // Only the item is replaced; the msgId, guid and text stay, so the charge keeps its place
        // in the list.
        message->send["loadData"]["accountingItem"] = ServerState::normalizeAccountingItem(item, call.state.uploads);
        message->send["updateTime"] = now;
        // A message without a version counts as 1, so its first change makes it 2.
        message->send["version"] = message->send.value("version", 1) + 1;
        // Kept as a number because `message` may point to moved memory after the append, while the
        // id still finds the charge.
        const qint64 changedMsgId = message->msgId();
        Json updated = bare(message->send);
        // The notice is appended after `message` was last used: appending may move the messages.
        MessageRecord& notice =
            call.state.appendMessage(*ledger, member->memId, call.userId, "", load_type::statusMessageUpdate,
                                     Json{{"updateMessage", updated}}, call.now, "", zone_time::kServerOffsetMinutes);
        Json entry = notice.send;
        // Looked up again after the append. The notice is copied first and then joins the log, so
        // after two changes the log holds three entries: the original and both notices.
        MessageRecord* changed = ledger->message(changedMsgId);
        changed->versions.push_back(std::move(entry));
        call.changed = true;
        // The last message is the notice just appended, as nothing else was added since. The reply
        // below carries the changed charge instead.
        context.pushMessage(call.state, *ledger, ledger->messages.back(), "FAMILY_MESSAGE_STATUS_TEXT");
        context.pushStatistics(call.state, *ledger, call.now);
        return Reply::ok(call.state.viewOf(*changed, ledger->familyId, call.userId, context.textCoordinates));
    });

    context.api("POST", "/chat/message/read", Access::signedIn, [&context](Call& call) {
        LedgerRecord* ledger = call.myLedger();
        if (ledger == nullptr) {
            return Refusal::ledger();
        }
        if (call.myMember(*ledger, call.params.integer("memId").value_or(0)) == nullptr) {
            return Refusal::member();
        }
        const auto msgId = call.params.integer("msgId");
        // Zero is allowed and stands before the first message; a missing or negative position is
        // refused.
        if (!msgId || *msgId < 0) {
            return Refusal::badRequest();
        }
        // Limited to the ledger's last message, so that messages still to come are not marked as
        // read in advance: with 40 as the last id, 99 becomes 40.
        const qint64 upTo = std::min(*msgId, ledger->lastMsgId);
        call.state.markRead(call.userId, ledger->familyId, upTo);
        call.changed = true;
        // Sent to the reader alone, with the limited position and not the one asked for; other
        // members get no event.
        context.pushToUser(
            call.userId, "FAMILY_MESSAGE_READ",
            Json{{"businessType", "FAMILY_MESSAGE_READ"}, {"familyId", ledger->familyId}, {"msgId", upTo}});
        return Reply::ok();
    });

    // Recall and delete leave the message in place with its new status, add a notice naming it,
    // and push the notice and the new figures.
    auto withdraw = [&context](Call& call, LedgerRecord& ledger, MessageRecord& message, const MemberRecord& member,
                               int status, int noticeType) {
        // Read before the append, after which `message` may no longer be valid. The id and guid of
        // the notice are copied early for the same reason.
        const bool charge = message.isCharge();
        message.send["status"] = status;
        message.send["updateTime"] = zone_time::zone8Text(call.now);
        const Json removed{{"msgId", message.msgId()}, {"guid", message.guid()}};
        MessageRecord& notice =
            call.state.appendMessage(ledger, member.memId, call.userId, "", noticeType,
                                     Json{{"deleteMessage", removed}}, call.now, "", zone_time::kServerOffsetMinutes);
        context.pushMessage(call.state, ledger, notice, "FAMILY_MESSAGE_STATUS_TEXT");
        call.changed = true;
        // Tells the caller whether the figures changed. Pushing them is left to the caller, so
        // that several deletions can share one push.
        return charge;
    };

    context.api("POST", "/chat/message/recall", Access::signedIn, [&context, withdraw](Call& call) {
        const Located found = locate(call, call.params.text("id").value_or(""));
        if (found.message == nullptr || found.message->status() != message_status::normal) {
            return Refusal::notFound("消息不存在");
        }
        const MemberRecord* member = call.myMember(*found.ledger, call.params.integer("memId").value_or(0));
        if (member == nullptr) {
            return Refusal::member();
        }
        // Stricter than mayChange(): a recall is for the author only, whatever the ledger's
        // editing rule or the member's manageFlag.
        if (found.message->memId() != member->memId) {
            return Refusal::forbidden("只能撤回自己的消息");
        }
        // The located message must not be used after this call, since the notice is appended to
        // the same ledger; the ledger pointer is still used for the figures.
        if (withdraw(call, *found.ledger, *found.message, *member, message_status::recalled,
                     load_type::statusRecalled)) {
            context.pushStatistics(call.state, *found.ledger, call.now);
        }
        return Reply::ok();
    });

    context.api("POST", "/chat/message/delete", Access::signedIn, [&context, withdraw](Call& call) {
        const Json ids = call.params.value("idList");
        const qint64 memId = call.params.integer("memId").value_or(0);
        if (!ids.is_array() || ids.empty()) {
            return Refusal::badRequest();
        }
        // Everything is checked before anything changes.
        std::vector<std::pair<qint64, std::string>> targets;
        for (const auto& id : ids) {
            if (!id.is_string()) {
                return Refusal::badRequest();
            }
            // The ids may belong to different ledgers, and the one memId has to be the caller's
            // member in each of them.
            const Located found = locate(call, id.get<std::string>());
            if (found.message == nullptr || found.message->status() != message_status::normal) {
                return Refusal::notFound("消息不存在");
            }
            const MemberRecord* member = call.myMember(*found.ledger, memId);
            if (member == nullptr) {
                return Refusal::member();
            }
            if (!mayChange(*found.ledger, *found.message, *member)) {
                return Refusal::forbidden("不能删除他人的账目");
            }
            targets.emplace_back(found.ledger->familyId, id.get<std::string>());
        }
        std::set<qint64> withCharges;
        for (const auto& [familyId, dbId] : targets) {
            // The ledger, the message and the member are dereferenced or searched without a new
            // refusal, because the first pass has already found them for this id.
            LedgerRecord* ledger = call.state.ledger(familyId);
            MessageRecord* message = ledger->messageByDbId(dbId);
            if (message == nullptr || message->status() != message_status::normal) {
                continue;  // named twice
            }
            if (withdraw(call, *ledger, *message, *ledger->member(memId), message_status::deleted,
                         load_type::statusMessageDelete)) {
                // A set, so three deleted charges of one ledger lead to one push of figures, and a
                // ledger where only texts were deleted gets none.
                withCharges.insert(familyId);
            }
        }
        // Runs after the last withdrawal, so the figures already leave out all the deleted
        // charges.
        for (qint64 familyId : withCharges) {
            context.pushStatistics(call.state, *call.state.ledger(familyId), call.now);
        }
        return Reply::ok();
    });

    context.api("POST", "/chat/message/ping", Access::signedIn, [&context](Call& call) {
        const qint64 status = call.params.integer("status").value_or(0);
        if (call.params.text("ping").value_or("") != "@ping" || status < 1 || status > 3) {
            return Refusal::badRequest();
        }
        // Recorded before the failure code is looked at, so a ping that is answered with a failure
        // still updates the presence.
        call.state.presence[call.userId] = static_cast<int>(status);
        // A nonzero code makes pings fail with it, and then no "@pong" is pushed.
        if (const int code = context.pingFailureCode; code != 0) {
            return Reply::fail(code, code == server_code::tokenExpired ? "登录已过期，请重新登录" : "请重新连接");
        }
        // The answer to the ping is pushed to the user as an event of its own; the reply to the
        // request just says ok.
        context.pushToUser(call.userId, "@pong", Json::object());
        return Reply::ok();
    });

    context.api("GET", "/accounting/item/detail", Access::signedIn, [&context](Call& call) {
        const Located found = locate(call, call.params.text("id").value_or(""));
        // Only a recalled message is hidden here. A deleted one is still returned, although the
        // pages leave it out.
        if (found.message == nullptr || found.message->status() == message_status::recalled) {
            return Refusal::notFound("账目不存在");
        }
        return Reply::ok(
            call.state.viewOf(*found.message, found.ledger->familyId, call.userId, context.textCoordinates));
    });

    // The event stream: the token alone identifies the user; no signature, no common fields.
    context.http().exemptFromSignature("/sse/client/connect");
    context.http().route("POST", "/sse/client/connect", [&context](const RecordedRequest& request) {
        const Json body = request.json();
        // This is a plain route without a prepared Call, so the token is resolved here, under the
        // same lock as the replay.
        return context.withState([&](ServerState& state) {
            const auto userId = state.userOfToken(request.header("token"));
            if (!userId) {
                // Refused with HTTP status 401 as well as the code in the body, in place of an
                // open stream.
                const Json envelope{
                    {"status", false}, {"code", server_code::tokenExpired}, {"message", "登录已过期，请重新登录"}};
                return Reply::raw(401, envelope.dump(), "application/json;charset=utf-8");
            }
            auto channel = context.events().open(*userId);
            // What came after each ledger's position in the body goes out first, then what is pushed
            // from now on: the state stays locked in between, so no message falls between the two.
            const Json list =
                body.is_object() && context.replayOnConnect ? body.value("familyList", Json::array()) : Json::array();
            for (const auto& entry : list.is_array() ? list : Json::array()) {
                // An unsuitable entry is skipped and not refused, so one bad position does not
                // keep the stream from opening.
                if (!entry.is_object() || !entry.value("familyId", Json()).is_number_integer() ||
                    !entry.value("msgId", Json()).is_number_integer() || entry.value("direction", 0) != next) {
                    continue;
                }
                const LedgerRecord* ledger = state.ledger(entry["familyId"].get<qint64>());
                const qint64 after = entry["msgId"].get<qint64>();
                // A position of zero or below must not reach pageOf(), which would take it as a
                // request for the latest page and replay messages the client did not ask for.
                if (ledger == nullptr || !ledger->hasUser(*userId) || after <= 0) {
                    continue;
                }
                // Oldest first and at most kMostNext messages for each ledger entry.
                for (const MessageRecord* m : pageOf(*ledger, after, next)) {
                    // Types from statusMessageUpdate on are notices, so a replayed message gets
                    // the event name that the live pushes use for its sort.
                    const std::string name = m->loadDataType() >= load_type::statusMessageUpdate
                                                 ? "FAMILY_MESSAGE_STATUS_TEXT"
                                                 : "FAMILY_MESSAGE_NEW";
                    channel->pushEvent(name, context.messageEvent(state, *ledger, *m, name, *userId));
                }
            }
            return Reply::streamed(std::move(channel));
        });
    });
}

}  // namespace qbtest
