/*
 * Builds a member's chip by measuring the name in the style picked by `selected` and passing the
 * avatar and the total width to OptionChips.
 */
#include "app/page/chat_room/input/options/member_chip.h"

#include "app/core/network_api/family/family_response_member.h"
#include "app/page/chat_room/input/options/option_row_frame.h"
#include "app/page/widgets/member_icon_view.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

constexpr int kMemberChipAvatar = 14;
constexpr int kMemberChipNameMaxWidth = 60;

}  // namespace

TapArea* makeMemberContainer(const ChatRoomViewConfig& config, const FamilyResponseMember& member, bool selected,
                             TapArea::Options actions) {
    QWidget* avatar = getIconWidget(member, std::nullopt, kMemberChipAvatar);
    const QString name = member.name().value_or(QString());
    // A name 45 wide gives 46, so the chip is 46 + 14 + 4 plus the padding on both sides; a name
    // of 60 or more stops at 60.
    const int width = std::min(QFontMetrics((selected ? config.selectTextStyle : config.unselectTextStyle).font())
                                       .horizontalAdvance(name) + 1,
                               kMemberChipNameMaxWidth);
    return OptionChips::make(config, name, selected, std::move(actions),
                             width + kMemberChipAvatar + 4 + 2 * OptionChips::kPadding, avatar);
}
