/*
 * Expands the record's implementation from the same field list that declares it.
 */
#include "app/core/model/chat_server/chat_response_list.h"

QB_RECORD_IMPL(ChatResponseList, CHAT_RESPONSE_LIST_FIELDS)
