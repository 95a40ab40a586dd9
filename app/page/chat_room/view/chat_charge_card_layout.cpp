/*
 * Turns a charge message into positioned pieces, hit areas and scroll strips. chargeCardBlock has
 * the title, description, images and category icon built first, because the card's height and the
 * centring depend on their sizes, and then moves each block to its place on the outline. The title
 * and the images row decide for themselves whether they scroll, and grow by the bar's space when
 * they do. chargeImageTiles goes the other way and reads thumbnails back from a finished images
 * row, so it relies on the order in which that row adds its pieces.
 */
#include "app/page/chat_room/view/chat_charge_card_layout.h"

#include "app/core/model/chat/chat_room_directory.h"
#include "app/core/network_api/family/family_response_member.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/chat_room/view/chat_bubble_clipper.h"
#include "app/page/chat_room/view/chat_room_view_config.h"
#include "app/page/chat_room/view/chat_row_room.h"
#include "app/page/chat_room/view/chat_row_rules.h"
#include "app/page/widgets/charge_kind_colors.h"
#include "app/page/widgets/member_icon_view.h"
#include "common/utils/media/image_item.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCategoryIcon = 34;
constexpr double kThumb = 60;
// A fixed size, unlike the member icons of the title row, which grow with the font factor.
constexpr double kCreatorIcon = 14;
// Also the mark by which chargeImageTiles tells a video's icon from a picture, so both places must
// use this constant.
constexpr const char* kVideoIcon = "assets/images/video_icon.png";

RowPiece memberIcon(const FamilyResponseMember& member, QRectF rect, const QColor& colour) {
    RowPiece piece =
        rowImage(FamilyResponseMemberExtenstion::iconAddress(member), rect, memberIconRadius(rect.width()));
    piece.background = colour;
    return piece;
}

// The members of the ledger the charge is for, in the ledger's order, and how many it names.
QList<FamilyResponseMember> chargeMembersShown(const ChatMessageChargeItem& charge, const ChatRowRoom* room,
                                               int& count) {
    QList<FamilyResponseMember> shown;
    count = 0;
    if (!charge.chargeMembers() || charge.chargeMembers()->isEmpty()) {
        return shown;
    }
    // Counted from the charge itself, before the ledger is asked: a charge that names 4 members of
    // whom the ledger knows 3 gives a count of 4 and 3 icons. Without a room the count is still
    // set and the list stays empty.
    count = int(charge.chargeMembers()->size());
    if (room != nullptr) {
        for (const FamilyResponseMember& member : room->totalMembers()) {
            if (charge.chargeMembers()->contains(member.memId())) {
                shown << member;
            }
        }
    }
    return shown;
}

// Marks everything of `block` as lying in its strip `strip`.
void intoStrip(RowBlock& block, int strip) {
    for (RowPiece& piece : block.pieces) {
        piece.strip = strip;
    }
    for (RowHitArea& hit : block.hits) {
        hit.strip = strip;
    }
}

}  // namespace

// The block's width serves as the x position of the next icon while the row grows. The height is
// raised to the icon's side if the caller asks for less, so the centring offset is never negative.
RowBlock buildChargeMembers(const QList<FamilyResponseMember>& members, const ChatRoomViewConfig& config,
                            double height) {
    RowBlock block;
    const double side = 14 * config.fontScale;
    block.height = std::max(height, side);
    for (const FamilyResponseMember& member : members) {
        block.pieces.push_back(
            memberIcon(member, QRectF(block.width, (block.height - side) / 2, side, side), config.ext().gray5A));
        // The gap is added after the last icon too: three members at font factor 1 make a width of
        // 3 * 16 = 48. The title row counts on this same width when it reserves room.
        block.width += side + 2;
    }
    return block;
}

// The amount and the payer's icon get their full width first; the category, shop and members share
// what is left, either shrunk or in a scrolling strip. The config in `inputs` must be set, while
// the room may be null: then there are no member icons and no payer.
RowBlock buildChargeMessageTitle(const ChatRowInputs& inputs, const ChatMessageChargeItem& charge,
                                 const std::optional<QString>& categoryName, double width, bool isServerDeleted) {
    const ChatRoomViewConfig& config = *inputs.config;
    const AppThemeExtension& ext = config.ext();
    const ChatRowRoom* room = inputs.room;
    const double s = config.fontScale;
    const double iconSize = 14 * s;

    int memberCount = 0;
    const QList<FamilyResponseMember> shown = chargeMembersShown(charge, room, memberCount);
    const std::optional<FamilyResponseMember> payer =
        room != nullptr ? room->memberOf(charge.chargeCashier()) : std::nullopt;

    // Deletion is asked first, so a deleted income takes the struck-through style and not the
    // income colour.
    const AppTextStyle& amountStyle = isServerDeleted                              ? config.fs_chatChargeMoneyDeleted
                                      : charge.chargeKind() == ChargeKind::income ? config.fs_chatChargeIncomeMoney
                                                                                  : config.fs_chatChargeMoney;
    const QString amount = ChatMessageChargeItemExtension::getChargeMoneyText(charge, room);
    const double amountWidth = rowTextWidth(amountStyle.font(), amount);

    const AppTextStyle& categoryStyle = isServerDeleted ? config.fs_chatChargeCategoryDeleted
                                                        : config.fs_chatChargeCategory;
    const QString category = categoryName && !categoryName->isEmpty()
                                 ? *categoryName
                                 : charge.categoryName().value_or(QString());
    const QString shop = charge.chargeShop().value_or(QString());
    const QString separator = S::current()->chatNameSeparator();
    const QFont categoryFont = categoryStyle.font();
    const double categoryOnlyWidth = rowTextWidth(categoryFont, category);
    // Without a shop the separator takes no width either, and no piece is made for the two further
    // down.
    const double separatorWidth = shop.isEmpty() ? 0 : rowTextWidth(categoryFont, separator);
    const double shopWidth = shop.isEmpty() ? 0 : rowTextWidth(categoryFont, shop);
    const double categoryWidth = categoryOnlyWidth + separatorWidth + shopWidth;

    // The tallest of the three sets the row. At font factor 1 these are ceil(15.4) + 4 = 20 for
    // the category, 15 + 4 = 19 for the amount and 14 for the icon, so the line is 20 high.
    const double line = std::max({std::ceil(config.fs_chatChargeCategory.fontSize * 1.1) + 4,
                                  std::ceil(amountStyle.fontSize) + 4, iconSize});
    // For an amount 60 wide with a payer at font factor 1 this is 60 + 2 + 14 = 76; a row of 200
    // then leaves 200 - 76 - 6 = 118 on the left, the 6 being the gap between the two sides.
    const double rightWidth = amountWidth + (payer ? 2 + iconSize : 0);
    const double leftWidth = std::max(0.0, width - rightWidth - 6);
    // Built only to learn the members' width; the block that is shown is made later, once the
    // category's width is known.
    const RowBlock membersProbe = buildChargeMembers(shown, config, line);
    const double membersRoom = shown.isEmpty() ? 0 : 6 + membersProbe.width;
    // Crowded members scroll with the category in one line; so do members that would not fit even
    // beside an empty category. Otherwise the category shrinks to leave them their room.
    const bool scrolls =
        !shown.isEmpty() &&
        (chargeMembersCrowded(memberCount, payer.has_value(), s, config.screenWidth, categoryWidth, amountWidth) ||
         membersRoom > leftWidth);
    // Two members need 6 + 32 = 38 px. With 118 on the left, a category and shop of 100 together
    // are cut to 80. In a strip they keep their full width, since the strip can be scrolled to the
    // rest.
    const double categoryShown =
        scrolls ? categoryWidth : std::min(categoryWidth, std::max(0.0, leftWidth - membersRoom));

    RowBlock left;
    // The room is handed out from left to right: category first, then separator, then shop. Of 80
    // px, a category of 50 and a separator of 10 leave the shop 20, even if it would need 40.
    const double categoryOnly = std::min(categoryShown, categoryOnlyWidth);
    left.pieces.push_back(rowText(category, categoryStyle, QRectF(0, 0, categoryOnly, line)));
    if (!shop.isEmpty()) {
        const double separatorShown = std::min(separatorWidth, categoryShown - categoryOnly);
        left.pieces.push_back(rowText(separator, rowStyle(categoryStyle.fontSize, ext.gray99),
                                      QRectF(categoryOnly, 0, separatorShown, line)));
        left.pieces.push_back(rowText(shop, categoryStyle,
                                      QRectF(categoryOnly + separatorShown, 0,
                                             std::max(0.0, categoryShown - categoryOnly - separatorShown), line)));
    }
    if (!shown.isEmpty()) {
        RowBlock members = buildChargeMembers(shown, config, line);
        // The 6 here must equal the 6 in membersRoom, or the strip's content width would no longer
        // match where the icons end.
        members.moveInto(left, QPointF(categoryShown + 6, 0));
    }
    const double contentWidth = categoryShown + membersRoom;

    RowBlock block;
    block.width = width;
    block.height = line;
    const QRectF view(0, 0, leftWidth, line);
    if (scrolls) {
        RowStrip strip{view, contentWidth};
        // The row may be chosen to scroll although its content fits; then there is nothing to move
        // and no space is added for a bar.
        if (strip.maxOffset() > 0) {
            block.height += RowStrip::kBarSpace;
        }
        left.strips.push_back(strip);
        // Index 0 is the strip just added, the only one of `left`. This has to happen before the
        // move into `block`, because intoStrip marks everything in the block it is given, and the
        // amount and payer must stay still.
        intoStrip(left, 0);
    }
    // Only the left side lies between clip and unclip, so a long category can't run under the
    // amount, which is added after the clip has ended.
    block.pieces.push_back(rowClip(view));
    left.moveInto(block, QPointF(0, 0));
    block.pieces.push_back(rowUnclip());

    // Placed from the right edge inwards: the payer's icon, a gap of 2, then the amount. Without a
    // payer the amount ends at the edge itself.
    double right = width;
    if (payer) {
        right -= iconSize;
        block.pieces.push_back(
            memberIcon(*payer, QRectF(right, (line - iconSize) / 2, iconSize, iconSize), config.iconColor()));
        right -= 2;
    }
    block.pieces.push_back(rowText(amount, amountStyle, QRectF(right - amountWidth, 0, amountWidth, line),
                                   Qt::AlignRight | Qt::AlignVCenter));
    return block;
}

// Measures the items first and then takes one of three ways: filling items share the spare width,
// or texts that are too wide are shrunk, or the spare width goes between the items. Only then are
// the pieces placed from left to right.
RowBlock buildChargeMessageDesc(const ChatRowInputs& inputs, const ChatMessageItem& message, double width,
                                const ChargeDescOptions& options) {
    const ChatRoomViewConfig& config = *inputs.config;
    const AppThemeExtension& ext = config.ext();
    const QList<ChargeDescItem> items = chargeDescItems(message, inputs.room, options.showDate, options.showTime);
    const AppTextStyle style = options.textStyle.value_or(ext.f_11_grey99());
    const QFont font = style.font();
    // At least 14, which is the height of both the separators and the creator's icon.
    const double height = options.height.value_or(std::max(14.0, rowLineHeight(font)));
    constexpr double separatorWidth = 0.5 + 8;

    RowBlock block;
    block.width = width;
    block.height = height;
    std::optional<FamilyResponseMember> creator;
    if (options.showCreator && inputs.room != nullptr && message.creator()) {
        creator = inputs.room->memberOf(message.creator()->memberId());
    }
    // The creator's icon and a gap of 4 are taken off only when the creator was found, so
    // otherwise the items use the whole row.
    const double itemsWidth = std::max(0.0, creator ? width - kCreatorIcon - 4 : width);

    double fixed = 0;
    int fills = 0;
    std::vector<double> widths;
    // `fixed` gathers what can't be given away: every separator and the text of items that don't
    // fill. Filling items still push their width, so that `widths` keeps the same indexes as
    // `items`.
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
        // The measured width of a filling item is replaced: in a row of 200 with 120 fixed, two of
        // them get 40 each, whatever their texts need. They drop to 0 when the fixed part takes
        // everything.
        const double share = std::max(0.0, (itemsWidth - fixed) / fills);
        for (int i = 0; i < items.size(); ++i) {
            if (items[i].fills) {
                widths[std::size_t(i)] = share;
            }
        }
    } else if (fixed > itemsWidth && fixed > 0) {
        const double ratio = itemsWidth / fixed;
        for (double& w : widths) {
            w *= ratio;
        }
    } else if (items.size() > 1) {
        // Three items that need 140 of 200 stand 30 apart. The gap can't be negative, since wider
        // content took the branch above, and a single item skips this and so avoids a division by
        // zero.
        gap = (itemsWidth - fixed) / (items.size() - 1);
    }
    double x = 0;
    for (int i = 0; i < items.size(); ++i) {
        const ChargeDescItem& item = items[i];
        if (i > 0) {
            x += gap;
        }
        if (item.separated) {
            QPainterPath separator;
            separator.addRect(QRectF(x + 4, (height - 14) / 2, 0.5, 14));
            block.pieces.push_back(rowShape(separator, ext.gray99));
            x += separatorWidth;
        }
        const double w = widths[std::size_t(i)];
        block.pieces.push_back(rowText(item.text, style, QRectF(x, 0, w, height)));
        x += w;
    }
    if (creator) {
        block.pieces.push_back(memberIcon(
            *creator, QRectF(width - kCreatorIcon, (height - kCreatorIcon) / 2, kCreatorIcon, kCreatorIcon),
            ext.gray5A));
    }
    return block;
}

RowBlock buildChargeImagesRow(const ChatRoomViewConfig& config, const std::optional<ImmutableList<QString>>& images,
                              const std::optional<ImmutableList<std::optional<QString>>>& thumbs, double width,
                              const ChargeImagesOptions& options) {
    RowBlock block;
    // The empty block has height 0, by which chargeCardBlock knows to leave out the gap above the
    // images.
    if (!images || images->isEmpty()) {
        return block;
    }
    const int count = int(images->size());
    const QRectF view(0, 0, width, kThumb);
    // Counts the gap after the last tile as well: 5 tiles make 5 * 64 = 320.
    const double contentWidth = count * (kThumb + 4);
    const bool scrolls = chargeImagesScroll(count, options.maxWidth) || contentWidth > width;
    block.width = scrolls ? width : std::min(width, contentWidth);
    block.height = kThumb;
    if (scrolls) {
        const RowStrip strip{view, contentWidth};
        block.height += strip.maxOffset() > 0 ? RowStrip::kBarSpace : 0;
        block.strips.push_back(strip);
    }
    // -1 marks pieces that lie in no strip; 0 is the only strip this block can have.
    const int inStrip = scrolls ? 0 : -1;
    block.pieces.push_back(rowClip(view));
    for (int i = 0; i < count; ++i) {
        const double x = i * (kThumb + 4);
        if (!scrolls && x >= width) {
            break;
        }
        const QString& address = (*images)[i];
        std::optional<QString> thumb;
        // Thumbnails are matched to pictures by position. The list may be missing or shorter, or
        // hold empty entries; each such tile shows the picture itself.
        if (thumbs && i < int(thumbs->size())) {
            thumb = (*thumbs)[i];
        }
        const QRectF tile(x, 0, kThumb, kThumb);
        RowPiece picture = rowImage(thumb && !thumb->isEmpty() ? *thumb : address, tile, 8);
        picture.background = config.ext().grayED;
        picture.strip = inStrip;
        block.pieces.push_back(picture);
        if (isVideoAddress(address)) {
            // Centred on the tile, (60 - 30) / 2 = 15 from its edges. It must directly follow its
            // tile, because chargeImageTiles gives a mark to the last tile it has seen.
            RowPiece mark = rowImage(QString::fromLatin1(kVideoIcon), QRectF(x + 15, 15, 30, 30), 0);
            mark.strip = inStrip;
            block.pieces.push_back(mark);
        }
        if (options.canViewDetail) {
            RowHitArea hit{scrolls ? tile : tile.intersected(view), RowHit::thumbnail, i};
            hit.strip = inStrip;
            block.hits.push_back(hit);
        }
    }
    block.pieces.push_back(rowUnclip());
    return block;
}

// Clip pieces are passed over by kind, and every other image but the video icon counts as a tile.
// The indexes match the charge's pictures only for a block that holds nothing but an images row.
std::vector<ChargeImageTile> chargeImageTiles(const RowBlock& block) {
    std::vector<ChargeImageTile> tiles;
    for (const RowPiece& piece : block.pieces) {
        if (piece.kind != RowPiece::Kind::image) {
            continue;
        }
        if (piece.image == QLatin1String(kVideoIcon)) {
            if (!tiles.empty()) {
                // Made relative to the tile: a mark at x = 79 on the tile at x = 64 becomes 15.
                tiles.back().videoMark = piece.rect.translated(-tiles.back().rect.topLeft());
            }
            continue;
        }
        tiles.push_back(ChargeImageTile{piece.rect, int(tiles.size()), piece.image, std::nullopt});
    }
    return tiles;
}

ImageItemList chargeImagesGallery(const ChatMessageChargeItem& charge) {
    ImageItemList gallery;
    if (!charge.chargeImages()) {
        return gallery;
    }
    for (const QString& address : *charge.chargeImages()) {
        // Takes the part after the last slash and drops the query, so "trip/cat.jpg?w=60" gives
        // "cat.jpg" and the extension "jpg". A name with no dot, or only a leading one, gets an
        // empty extension.
        const QString name = address.section(QLatin1Char('/'), -1).section(QLatin1Char('?'), 0, 0);
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        gallery.add(std::make_shared<ImageItem>(address, std::nullopt, dot > 0 ? name.mid(dot + 1) : QString()));
    }
    return gallery;
}

RowBlock chargeCategoryIconBlock(const ChatMessageChargeItem& charge, std::optional<qint64> familyId, double circle,
                                 double iconSize) {
    RowBlock block;
    block.width = circle;
    block.height = circle;
    const auto& colours = chargeKindColors();
    const auto pair = colours.find(charge.chargeKind());
    std::optional<QColor> tint;
    // A kind without colours in the table gets neither circle nor tint, and its icon keeps its own
    // colours.
    if (pair != colours.end()) {
        QPainterPath round;
        round.addEllipse(QRectF(0, 0, circle, circle));
        block.pieces.push_back(rowShape(round, pair->second.background));
        tint = pair->second.icon;
    }
    const double inset = (circle - iconSize) / 2;
    RowPiece icon = rowImage(ChatMessageChargeItemExtension::getChargeIconUrl(charge, familyId),
                             QRectF(inset, inset, iconSize, iconSize), iconSize / 2,
                             ChatRoomDirectory::kDefaultCategoryIcon);
    icon.tint = tint;
    icon.cacheDays = ChargeCategoryIcon::cacheDays;
    block.pieces.push_back(icon);
    return block;
}

// The message must carry a charge item, which is read without a check.
RowBlock chargeCardBlock(const ChatRowInputs& inputs, const ChatMessageItem& message, double available) {
    const ChatRoomViewConfig& config = *inputs.config;
    const ChatMessageChargeItem& charge = *message.chargeItem();
    const bool own = message.isSender().value_or(false);
    // The configured width turns negative on a screen narrower than 115 px, and the absolute value
    // keeps it usable. The 5 px held back are the margin beside the card, added again to the
    // block's width below.
    const double cardWidth = std::max(0.0, std::min(std::abs(config.chargeCardMaxWidth), available - 5));
    // The arrow lies inside the card, so its side has 5 px more: 15 = 10 + 5 on the left for
    // others, 5 = 0 + 5 on the right for own cards.
    const double padLeft = own ? 10 : 15;
    const double padRight = own ? 5 : 0;
    constexpr double padTop = 10;
    constexpr double padBottom = 10;
    const double cardX = own ? 0 : 5;
    const double inner = std::max(0.0, cardWidth - padLeft - padRight);
    // One 8 separates the icon from the column, the other stays free at the right end. An own card
    // 300 wide has 285 inside and a column of 235.
    const double columnWidth = std::max(0.0, inner - kCategoryIcon - 8 - 8);

    const ChargeCardFlags flags = chargeCardFlags(message);
    RowBlock title = buildChargeMessageTitle(inputs, charge, ChatMessageChargeItemExtension::getCategoryName(charge, inputs.room),
                                             columnWidth);
    const double titleHeight = title.height;
    double columnHeight = titleHeight;
    RowBlock desc;
    if (flags.hasDescription) {
        desc = buildChargeMessageDesc(inputs, message, columnWidth,
                                      {.showCreator = false, .showDate = flags.otherDay, .showTime = flags.timeFarOff,
                                       .textStyle = config.fs_chatChargeDesc});
        // The description sits right under the title, without a gap.
        columnHeight += desc.height;
    }
    // With a description text the icon and column start at the top; otherwise each is centred in
    // the row. A lone title 20 high beside the icon of 34 then starts 7 px lower.
    const bool topAligned = !charge.chargeDesc().value_or(QString()).isEmpty();
    const double rowHeight = std::max(kCategoryIcon, columnHeight);

    RowBlock images;
    if (charge.chargeImages() && !charge.chargeImages()->isEmpty()) {
        images = buildChargeImagesRow(config, charge.chargeImages(), charge.chargeThumbImages(),
                                      std::max(0.0, inner - 6), {.maxWidth = config.screenWidth});
    }

    RowBlock block;
    block.width = cardWidth + 5;
    // One row of thumbnails without a bar under a row of 34 gives 10 + 34 + 10 + 60 + 10 = 124.
    block.height = padTop + rowHeight + (images.height > 0 ? 10 + images.height : 0) + padBottom;

    // Any kind other than expense takes the income decoration.
    const bool expense = charge.chargeKind() == ChargeKind::expense;
    const ChargeDecoration& decoration =
        own ? (expense ? config.senderExpenseDecoration : config.senderIncomeDecoration)
            : (expense ? config.otherExpenseDecoration : config.otherIncomeDecoration);
    const QRectF card(cardX, 0, cardWidth, block.height);
    // Added first so that it lies beneath the rest. A stroke runs half on each side of its path,
    // so moving the path in by 0.5 keeps a border of 1 px within the card.
    block.pieces.push_back(rowShape(chargeDecorationPath(card.adjusted(0.5, 0.5, -0.5, -0.5), own),
                                    decoration.fillColor, decoration.borderColor, decoration.borderWidth));

    const double left = cardX + padLeft;
    const double iconTop = padTop + (topAligned ? 0 : (rowHeight - kCategoryIcon) / 2);
    RowBlock icon = chargeCategoryIconBlock(charge, message.familyId(), kCategoryIcon, kCategoryIcon);
    icon.moveInto(block, QPointF(left, iconTop));

    const double columnTop = padTop + (topAligned ? 0 : (rowHeight - columnHeight) / 2);
    const double columnLeft = left + kCategoryIcon + 8;
    title.moveInto(block, QPointF(columnLeft, columnTop));
    if (flags.hasDescription) {
        desc.moveInto(block, QPointF(columnLeft, columnTop + titleHeight));
    }
    images.moveInto(block, QPointF(left, padTop + rowHeight + 10));
    // Put before the thumbnails' areas, which it overlaps and which were moved in above.
    block.hits.insert(block.hits.begin(), {card, RowHit::content, 0});
    return block;
}
