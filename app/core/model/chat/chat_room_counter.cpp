/*
 * Expands the record's implementation from the field list in its header.
 */
#include "app/core/model/chat/chat_room_counter.h"

QB_RECORD_IMPL(ChatRoomCounter, CHAT_ROOM_COUNTER_FIELDS)
