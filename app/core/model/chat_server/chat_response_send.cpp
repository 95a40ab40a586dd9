#include "app/core/model/chat_server/chat_response_send.h"

QB_RECORD_IMPL(ChatResponseSendLoadData, CHAT_RESPONSE_SEND_LOAD_DATA_FIELDS)
QB_RECORD_IMPL(ChatResponseSend, CHAT_RESPONSE_SEND_FIELDS)
