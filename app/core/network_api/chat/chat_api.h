#pragma once

#include "app/core/model/chat/chat_message_charge_item.h"
#include "app/core/model/chat/chat_message_item.h"
#include "app/core/model/chat_server/chat_response_list.h"
#include "app/core/model/chat_server/chat_response_send.h"
#include "app/core/network_api/chat/family_message_request.h"
#include "app/core/network_api/common/api_call.h"
#include "common/utils/data_model/immutable_list.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The server's chat calls: the message list of one or more ledgers, sending a message, changing a
// sent charge, the read receipt, recalling and deleting messages, the presence ping and the detail of
// one charge. Holds no state; never throws. Message ids of the server ("id", "idList") are texts,
// every other id an integer; an absent value is sent as JSON null.
class ChatApi {
public:
    // One answer per ledger the server knows. Never shows the loading overlay.
    QCoro::Task<ApiResponse<ImmutableList<ChatResponseList>>> listMessages(QList<FamilyMessageRequest> requests) const;
    // Never shows the loading overlay.
    QCoro::Task<ApiResponse<ChatResponseSend>> sendMessage(ChatMessageItem message) const;
    // The charge of a sent message: `id` is the message's server id.
    QCoro::Task<ApiResponse<ChatResponseSend>> messageUpdate(ChatMessageChargeItem charge, std::optional<QString> id,
                                                             qint64 familyId, std::optional<QString> guid,
                                                             qint64 memId, std::optional<qint64> msgId,
                                                             std::optional<bool> showLoading = std::nullopt) const;
    // No loading overlay.
    QCoro::Task<RawApiResponse> messageReaded(qint64 familyId, qint64 memId, qint64 msgId) const;
    QCoro::Task<RawApiResponse> messageRecall(QString id, qint64 memId) const;
    // Only with server ids.
    QCoro::Task<RawApiResponse> messageDelete(QList<QString> ids, qint64 memId) const;
    // No loading overlay. The date is the device's own clock.
    QCoro::Task<RawApiResponse> ping(PingStatusKind kind) const;
    // Never shows the loading overlay; the data may be empty.
    QCoro::Task<ApiResponse<ChatResponseSend>> getChargeDetail(QString id) const;

    // The body of a message send (see sendMessage), made at the moment of sending.
    static nlohmann::ordered_json sendBody(const ChatMessageItem& message);
};
