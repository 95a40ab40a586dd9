#pragma once

#include "app/page/chat_room/view/chat_room_view_config.h"
#include "common/ui/views/tap_area.h"

class FamilyResponseMember;

// The member chip of the charge panel's member and payer rows and of the statistics filter: the
// member's 14 px avatar, a gap of 4 and the name (empty when none) at most 60 wide, cut with an
// ellipsis, in the selected or unselected chip look.
TapArea* makeMemberContainer(const ChatRoomViewConfig& config, const FamilyResponseMember& member, bool selected,
                             TapArea::Options actions);
