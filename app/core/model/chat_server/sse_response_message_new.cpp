/*
 * Expands the event payload's implementation from the field list in its header.
 */
#include "app/core/model/chat_server/sse_response_message_new.h"

QB_RECORD_IMPL(SseResponseMessageNew, SSE_RESPONSE_MESSAGE_NEW_FIELDS)
