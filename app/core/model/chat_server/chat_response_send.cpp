/*
 * Implements the server message and its payload, decides a message's type and writes its log line.
 * The log line prints the decided type, not the raw index, so a message without a usable
 * `loadDataType` can still be logged as a charge or a text.
 */
#include "app/core/model/chat_server/chat_response_send.h"

#include "common/utils/convert/enum_lookup.h"

QB_RECORD_IMPL(ChatResponseSendLoadData, CHAT_RESPONSE_SEND_LOAD_DATA_FIELDS)
QB_RECORD_IMPL_WITH_OWN_TEXT(ChatResponseSend, CHAT_RESPONSE_SEND_FIELDS)

namespace {

QString sendTextOrNull(const std::optional<QString>& text) {
    return text ? *text : QStringLiteral("null");
}

QString sendNumberOrNull(const std::optional<qint64>& number) {
    return number ? QString::number(*number) : QStringLiteral("null");
}

}  // namespace

std::optional<ChatMessageType> chatResponseSendType(const ChatResponseSend& message) {
    if (const auto type = ChatMessageTypeExtension::fromIndex(message.loadDataType())) {
        return type;
    }
    const auto& payload = message.loadData();
    // The charge is tested before the text, so a payload holding both counts as a charge.
    if (payload && payload->accountingItem()) {
        return ChatMessageType::charge;
    }
    if (payload && payload->text()) {
        return ChatMessageType::text;
    }
    return std::nullopt;
}

// A server message is logged by the hundred: one line that says which message it is, not the
// generic form of every field.
void ChatResponseSend::describeTo(QString& out, int) const {
    const auto type = chatResponseSendType(*this);
    const auto& payload = loadData();
    // All six values go in through one call, which fills the markers in a single pass: a message
    // text that itself contains "%1" is printed as it stands.
    out += QStringLiteral("[%1][%2] %3.%4: %5, %6")
               .arg(sendNumberOrNull(msgId()), sendTextOrNull(server8DateText()), sendNumberOrNull(familyId()),
                    sendNumberOrNull(memId()), type ? enumName(*type) : QStringLiteral("null"),
                    sendTextOrNull(payload ? payload->text() : std::nullopt));
}
