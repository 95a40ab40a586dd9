/*
 * Turns chat operations into HTTP requests: a call builds a JSON body or query from its arguments,
 * hands it to XHttp or ApiCall with a path, and returns the client's answer unchanged. Optional
 * values pass through ApiCall::orNull, which keeps absent apart from empty. sendBody does the
 * largest conversion, from a ChatMessageItem to the body that sendMessage posts. No state links
 * the calls, so the code here asks for no order between them.
 */
#include "app/core/network_api/chat/chat_api.h"

#include "common/utils/datetime/date_time_util.h"
#include "common/utils/runtime/clock.h"

using Json = nlohmann::ordered_json;

namespace {

// The coroutine takes path and body by value, so both live in its frame until the request is done,
// even though listMessages builds the body as a temporary.
QCoro::Task<ApiResponse<ImmutableList<ChatResponseList>>> postList(QString path, Json body) {
    co_return co_await XHttp::postList<ChatResponseList>(std::move(path), body);
}

const XHttpOptions kNoLoading{false};

}  // namespace

// A missing creator and a creator without a member id both give memId 0, while a missing familyId
// or message type gives null. An absent client8 date goes out as an empty text. clientTimezone is
// in minutes: an offset of 28800 seconds gives 480.
Json ChatApi::sendBody(const ChatMessageItem& message) {
    const std::optional<QDateTime> client8 = ChatMessageItemExtension::client8Date(message);
    // The offset of this device now, not the one stored with the message.
    const int minutesEast = Clock::instance().now().offsetFromUtc() / 60;
    const qint64 memId = message.creator() ? message.creator()->memberId().value_or(0) : 0;

    Json loadData{{"text", ApiCall::orNull(message.text())}};
    if (message.messageType() == ChatMessageType::charge) {
        // The key exists only for charge messages; a charge message without its item sends null
        // under it, whereas a text message has no accountingItem at all.
        loadData["accountingItem"] =
            message.chargeItem() ? ChatMessageChargeItemExtension::toServerMap(*message.chargeItem()) : Json();
    }
    return Json{{"guid", ApiCall::text(message.guid())},
                {"clientDate", ApiCall::text(client8 ? DateTimeUtil::formatDateTimeString(*client8) : QString())},
                {"clientTimezone", minutesEast},
                {"familyId", ApiCall::orNull(message.familyId())},
                {"memId", memId},
                {"loadDataType", message.messageType() ? Json(static_cast<int>(*message.messageType())) : Json()},
                {"loadData", std::move(loadData)}};
}

QCoro::Task<ApiResponse<ImmutableList<ChatResponseList>>> ChatApi::listMessages(
    QList<FamilyMessageRequest> requests) const {
    // Made as an array from the start, so an empty request list is sent as [] and not as null.
    Json list = Json::array();
    for (const FamilyMessageRequest& request : requests) {
        list.push_back(request.toMap());
    }
    return postList(QStringLiteral("/chat/message/list"), Json{{"familyList", std::move(list)}});
}

QCoro::Task<ApiResponse<ChatResponseSend>> ChatApi::sendMessage(ChatMessageItem message) const {
    // Written without a leading "/": the client joins it to the base address all the same. The server
    // keeps one message per guid and answers a repeat with the stored one, so the send may go again
    // when its connection closed before any answer.
    XHttpOptions options;
    options.resendSafe = true;
    return XHttp::post<ChatResponseSend>(QStringLiteral("chat/message/send"), sendBody(message), options);
}

QCoro::Task<ApiResponse<ChatResponseSend>> ChatApi::messageUpdate(ChatMessageChargeItem charge, std::optional<QString> id,
                                                                  qint64 familyId, std::optional<QString> guid,
                                                                  qint64 memId, std::optional<qint64> msgId,
                                                                  std::optional<bool> showLoading) const {
    // Three identifiers can travel together: msgId as a number, id and guid as texts, each null
    // when absent. An absent showLoading means no overlay.
    return XHttp::post<ChatResponseSend>(QStringLiteral("/chat/message/updateAccountingItem"),
                                         Json{{"familyId", familyId},
                                              {"memId", memId},
                                              {"msgId", ApiCall::orNull(msgId)},
                                              {"id", ApiCall::orNull(id)},
                                              {"guid", ApiCall::orNull(guid)},
                                              {"accountingItem", ChatMessageChargeItemExtension::toServerMap(charge)}},
                                         XHttpOptions{showLoading.value_or(false)});
}

QCoro::Task<RawApiResponse> ChatApi::messageReaded(qint64 familyId, qint64 memId, qint64 msgId) const {
    return XHttp::post<Json>(QStringLiteral("/chat/message/read"),
                             Json{{"familyId", familyId}, {"memId", memId}, {"msgId", msgId}}, kNoLoading);
}

QCoro::Task<RawApiResponse> ChatApi::messageRecall(QString id, qint64 memId) const {
    return XHttp::post<Json>(QStringLiteral("/chat/message/recall"), Json{{"memId", memId}, {"id", ApiCall::text(id)}});
}

// A failure comes back in the answer: the screen that deleted shows the call's words and then
// "操作失败" after them.
QCoro::Task<RawApiResponse> ChatApi::messageDelete(QList<QString> ids, qint64 memId) const {
    // The ids keep the caller's order, and an empty list still posts an empty idList.
    return XHttp::post<Json>(QStringLiteral("/chat/message/delete"),
                             Json{{"memId", memId}, {"idList", ApiCall::texts(ids)}});
}

QCoro::Task<RawApiResponse> ChatApi::ping(PingStatusKind kind) const {
    return XHttp::post<Json>(QStringLiteral("/chat/message/ping"),
                             Json{{"ping", "@ping"},
                                  {"status", static_cast<int>(kind)},
                                  {"date", ApiCall::text(DateTimeUtil::formatDateTimeString(Clock::instance().now()))}},
                             kNoLoading);
}

// Goes through ApiCall::get because that coroutine owns the query until the answer arrives; the
// query here is a temporary.
QCoro::Task<ApiResponse<ChatResponseSend>> ChatApi::getChargeDetail(QString id) const {
    return ApiCall::get<ChatResponseSend>(QStringLiteral("/accounting/item/detail"), Json{{"id", ApiCall::text(id)}},
                                          XHttpOptions{false});
}
