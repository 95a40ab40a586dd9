#include "app/page/chat_room/view/chat_charge_card_layout.h"

#include "app/core/network_api/family/family_response_member.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/chat_room/view/chat_bubble_clipper.h"
#include "app/page/chat_room/view/chat_room_view_config.h"
#include "app/page/chat_room/view/chat_row_room.h"
#include "app/page/chat_room/view/chat_row_rules.h"
#include "app/utils/widgets/charge_kind_colors.h"
#include "app/utils/widgets/member_icon_view.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCategoryIcon = 34;
constexpr double kThumb = 60;
constexpr const char* kVideoIcon = "assets/images/video_icon.png";

RowPiece memberIcon(const FamilyResponseMember& member, QRectF rect, const QColor& colour) {
    RowPiece piece =
        rowImage(FamilyResponseMemberExtenstion::iconAddress(member), rect, memberIconRadius(rect.width()));
    piece.background = colour;
    return piece;
}

// The title row in a box of `width`: category (and shop), member icons, amount and payer.
double chargeTitle(RowBlock& block, const ChatRowInputs& inputs, const ChatMessageChargeItem& charge, QPointF at,
                   double width) {
    const ChatRoomViewConfig& config = *inputs.config;
    const AppThemeExtension& ext = config.ext();
    const ChatRowRoom* room = inputs.room;
    const double s = config.fontScale;
    const double iconSize = 14 * s;

    QList<FamilyResponseMember> shown;
    int memberCount = 0;
    if (charge.chargeMembers() && !charge.chargeMembers()->isEmpty()) {
        memberCount = int(charge.chargeMembers()->size());
        if (room != nullptr) {
            for (const FamilyResponseMember& member : room->totalMembers()) {
                if (charge.chargeMembers()->contains(member.memId())) {
                    shown << member;
                }
            }
        }
    }
    const std::optional<FamilyResponseMember> payer =
        room != nullptr ? room->memberOf(charge.chargeCashier()) : std::nullopt;

    const AppTextStyle& amountStyle =
        charge.chargeKind() == ChargeKind::income ? config.fs_chatChargeIncomeMoney : config.fs_chatChargeMoney;
    const QString amount = ChatMessageChargeItemExtension::getChargeMoneyText(charge, room);
    const QFont amountFont = amountStyle.font();
    const double amountWidth = rowTextWidth(amountFont, amount);

    const QString category = ChatMessageChargeItemExtension::getCategoryName(charge, room);
    const QString shop = charge.chargeShop().value_or(QString());
    const QString separator = S::current()->chatNameSeparator();
    const QFont categoryFont = config.fs_chatChargeCategory.font();
    const double categoryWidth = rowTextWidth(categoryFont, category) +
                                 (shop.isEmpty() ? 0 : rowTextWidth(categoryFont, separator + shop));

    const double height = std::max({std::ceil(config.fs_chatChargeCategory.fontSize * 1.1) + 4,
                                    std::ceil(amountStyle.fontSize) + 4, iconSize});
    const double rightWidth = amountWidth + (payer ? 2 + iconSize : 0);
    const double leftWidth = std::max(0.0, width - rightWidth - 6);
    const double membersWidth = shown.size() * (iconSize + 2);
    const bool crowded = chargeMembersCrowded(memberCount, payer.has_value(), s, config.screenWidth, categoryWidth,
                                              amountWidth);
    // The category shrinks to leave the members their room, unless they scroll in a clipped line.
    const double membersRoom = shown.isEmpty() ? 0 : 6 + membersWidth;
    const double categoryShown = crowded ? std::min(categoryWidth, leftWidth)
                                         : std::min(categoryWidth, std::max(0.0, leftWidth - membersRoom));

    double x = at.x();
    const double y = at.y();
    if (shop.isEmpty()) {
        block.pieces.push_back(rowText(category, config.fs_chatChargeCategory, QRectF(x, y, categoryShown, height)));
    } else {
        const double categoryOnly = std::min(categoryShown, rowTextWidth(categoryFont, category));
        block.pieces.push_back(rowText(category, config.fs_chatChargeCategory, QRectF(x, y, categoryOnly, height)));
        const double separatorWidth = std::min(rowTextWidth(categoryFont, separator), categoryShown - categoryOnly);
        block.pieces.push_back(rowText(separator, rowStyle(config.fs_chatChargeCategory.fontSize, ext.gray99),
                                       QRectF(x + categoryOnly, y, separatorWidth, height)));
        block.pieces.push_back(rowText(shop, config.fs_chatChargeCategory,
                                       QRectF(x + categoryOnly + separatorWidth, y,
                                              std::max(0.0, categoryShown - categoryOnly - separatorWidth), height)));
    }
    x += categoryShown;
    if (!shown.isEmpty()) {
        x += 6;
        const double limit = at.x() + leftWidth;
        block.pieces.push_back(rowClip(QRectF(x, y, std::max(0.0, limit - x), height)));
        for (const FamilyResponseMember& member : shown) {
            const QRectF iconRect(x, y + (height - iconSize) / 2, iconSize, iconSize);
            block.pieces.push_back(memberIcon(member, iconRect, ext.gray5A));
            x += iconSize + 2;
        }
        block.pieces.push_back(rowUnclip());
    }
    double right = at.x() + width;
    if (payer) {
        right -= iconSize;
        block.pieces.push_back(memberIcon(*payer, QRectF(right, y + (height - iconSize) / 2, iconSize, iconSize),
                                          config.iconColor()));
        right -= 2;
    }
    block.pieces.push_back(rowText(amount, amountStyle, QRectF(right - amountWidth, y, amountWidth, height),
                                   Qt::AlignRight | Qt::AlignVCenter));
    return height;
}

double chargeDesc(RowBlock& block, const ChatRowInputs& inputs, const ChatMessageItem& message,
                  const ChargeCardFlags& flags, QPointF at, double width) {
    const ChatRoomViewConfig& config = *inputs.config;
    const AppThemeExtension& ext = config.ext();
    const QList<ChargeDescItem> items = chargeDescItems(message, inputs.room, flags.otherDay, flags.timeFarOff);
    const AppTextStyle& style = config.fs_chatChargeDesc;
    const QFont font = style.font();
    const double height = std::max(14.0, rowLineHeight(font));
    constexpr double separatorWidth = 0.5 + 8;

    double fixed = 0;
    int fills = 0;
    std::vector<double> widths;
    for (const ChargeDescItem& item : items) {
        fixed += item.separated ? separatorWidth : 0;
        const double natural = rowTextWidth(font, item.text);
        widths.push_back(natural);
        if (item.fills) {
            ++fills;
        } else {
            fixed += natural;
        }
    }
    double gap = 0;
    if (fills > 0) {
        const double share = std::max(0.0, (width - fixed) / fills);
        for (int i = 0; i < items.size(); ++i) {
            if (items[i].fills) {
                widths[std::size_t(i)] = share;
            }
        }
    } else if (fixed > width && fixed > 0) {
        const double ratio = width / fixed;
        for (double& w : widths) {
            w *= ratio;
        }
    } else if (items.size() > 1) {
        gap = (width - fixed) / (items.size() - 1);
    }
    double x = at.x();
    for (int i = 0; i < items.size(); ++i) {
        const ChargeDescItem& item = items[i];
        if (i > 0) {
            x += gap;
        }
        if (item.separated) {
            QPainterPath line;
            line.addRect(QRectF(x + 4, at.y() + (height - 14) / 2, 0.5, 14));
            block.pieces.push_back(rowShape(line, ext.gray99));
            x += separatorWidth;
        }
        const double w = widths[std::size_t(i)];
        block.pieces.push_back(rowText(item.text, style, QRectF(x, at.y(), w, height)));
        x += w;
    }
    return height;
}


// The thumbnails in a `width` px wide row at (`left`, `top`): 60 px tiles 4 px apart, a video
// marked by its icon. They scroll sideways when the screen is too narrow for them, and whenever
// they are wider than the card: none is ever cut off out of reach.
void thumbnailStrip(RowBlock& block, const ChatRoomViewConfig& config, const ChatMessageChargeItem& charge,
                    double left, double top, double width) {
    const auto& images = *charge.chargeImages();
    const auto& thumbs = charge.chargeThumbImages();
    const int count = int(images.size());
    const QRectF view(left, top, width, kThumb);
    const double contentWidth = count * (kThumb + 4);
    const bool scrolls = chargeImagesScroll(count, config.screenWidth) || contentWidth > width;
    if (scrolls) {
        block.strip = RowStrip{view, contentWidth};
    }
    block.pieces.push_back(rowClip(view));
    for (int i = 0; i < count; ++i) {
        const double x = left + i * (kThumb + 4);
        if (!scrolls && x >= left + width) {
            break;
        }
        const QString address = images[i];
        std::optional<QString> thumb;
        if (thumbs && i < int(thumbs->size())) {
            thumb = (*thumbs)[i];
        }
        const QRectF tile(x, top, kThumb, kThumb);
        RowPiece picture = rowImage(thumb && !thumb->isEmpty() ? *thumb : address, tile, 8);
        picture.background = config.ext().grayED;
        picture.inStrip = scrolls;
        block.pieces.push_back(picture);
        if (isVideoAddress(address)) {
            RowPiece mark = rowImage(QString::fromLatin1(kVideoIcon), QRectF(x + 15, top + 15, 30, 30), 0);
            mark.inStrip = scrolls;
            block.pieces.push_back(mark);
        }
        RowHitArea hit{scrolls ? tile : tile.intersected(view), RowHit::thumbnail, i};
        hit.inStrip = scrolls;
        block.hits.push_back(hit);
    }
    block.pieces.push_back(rowUnclip());
}

}  // namespace

RowBlock chargeCardBlock(const ChatRowInputs& inputs, const ChatMessageItem& message, double available) {
    const ChatRoomViewConfig& config = *inputs.config;
    const ChatMessageChargeItem& charge = *message.chargeItem();
    const bool own = message.isSender().value_or(false);
    const double cardWidth = std::max(0.0, std::min(std::abs(config.chargeCardMaxWidth), available - 5));
    const double padLeft = own ? 10 : 15;
    const double padRight = own ? 5 : 0;
    constexpr double padTop = 10;
    constexpr double padBottom = 10;
    const double cardX = own ? 0 : 5;
    const double inner = std::max(0.0, cardWidth - padLeft - padRight);
    const double columnWidth = std::max(0.0, inner - kCategoryIcon - 8 - 8);

    const ChargeCardFlags flags = chargeCardFlags(message);
    RowBlock content;
    const double titleHeight = chargeTitle(content, inputs, charge, QPointF(0, 0), columnWidth);
    double columnHeight = titleHeight;
    if (flags.hasDescription) {
        columnHeight += 4 + chargeDesc(content, inputs, message, flags, QPointF(0, titleHeight + 4), columnWidth);
    }
    const bool topAligned = !charge.chargeDesc().value_or(QString()).isEmpty();
    const double rowHeight = std::max(kCategoryIcon, columnHeight);

    RowBlock block;
    block.width = cardWidth + 5;
    const bool hasImages = charge.chargeImages() && !charge.chargeImages()->isEmpty();
    block.height = padTop + rowHeight + (hasImages ? 10 + kThumb : 0) + padBottom;

    const bool expense = charge.chargeKind() == ChargeKind::expense;
    const ChargeDecoration& decoration =
        own ? (expense ? config.senderExpenseDecoration : config.senderIncomeDecoration)
            : (expense ? config.otherExpenseDecoration : config.otherIncomeDecoration);
    const QRectF card(cardX, 0, cardWidth, block.height);
    block.pieces.push_back(rowShape(chargeDecorationPath(card.adjusted(0.5, 0.5, -0.5, -0.5), own),
                                    decoration.fillColor, decoration.borderColor, decoration.borderWidth));

    const double left = cardX + padLeft;
    const double iconTop = padTop + (topAligned ? 0 : (rowHeight - kCategoryIcon) / 2);
    RowPiece icon = rowImage(ChatMessageChargeItemExtension::getChargeIconUrl(charge, message.familyId()),
                             QRectF(left, iconTop, kCategoryIcon, kCategoryIcon), kCategoryIcon / 2);
    const auto& colours = chargeKindColors();
    const auto pair = colours.find(charge.chargeKind());
    if (pair != colours.end()) {
        icon.background = pair->second.background;
        icon.tint = pair->second.icon;
    }
    icon.cacheDays = 180;
    block.pieces.push_back(icon);

    const double columnTop = padTop + (topAligned ? 0 : (rowHeight - columnHeight) / 2);
    content.moveInto(block, QPointF(left + kCategoryIcon + 8, columnTop));

    if (hasImages) {
        thumbnailStrip(block, config, charge, left, padTop + rowHeight + 10, std::max(0.0, inner - 6));
    }
    block.hits.insert(block.hits.begin(), {card, RowHit::content, 0});
    return block;
}
