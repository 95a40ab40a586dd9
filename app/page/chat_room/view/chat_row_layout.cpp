/*
 * Turns one chat message into a flat list of pieces, hit areas and scrolling strips, and paints
 * such a list later. Layout stacks downwards: an optional date line comes first, then a notice, a
 * placeholder or a two-sided row, each helper drawing from `top` and returning only the height it
 * used. Scroll offsets are not part of the layout; painting and hit testing receive them
 * separately and clamp them through the strip, so both see the same positions. The order of the
 * pieces is the painting order, and hit areas are searched from the last to the first.
 */
#include "app/page/chat_room/view/chat_row_layout.h"

#include "app/core/model/chat/chat_room_info.h"
#include "app/core/model/chat_server/chat_response_load_status.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/chat_room/view/chat_bubble_clipper.h"
#include "app/page/chat_room/view/chat_charge_card_layout.h"
#include "app/page/chat_room/view/chat_room_view_config.h"
#include "app/page/chat_room/view/chat_row_images.h"
#include "app/page/chat_room/view/chat_row_pieces.h"
#include "app/page/chat_room/view/chat_row_room.h"
#include "app/page/chat_room/view/chat_row_rules.h"
#include "app/page/widgets/member_icon_view.h"
#include "common/utils/datetime/date_time_util.h"
#include "common/utils/locale/locale_texts.h"
#include "common/utils/theme/app_theme.h"

#include <QFontMetricsF>
#include <QElapsedTimer>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kRowPadH = ChatRoomViewConfig::kRowHorizontalSpacing;
constexpr double kRowPadV = ChatRoomViewConfig::kRowVerticalSpacing;
constexpr double kIcon = ChatRoomViewConfig::kSenderIconSize;
// Side of the square that holds the spinner or the error mark; the vertical positions in
// paintRowMark fit a box of this size.
constexpr double kMark = 24;
constexpr double kDateMargin = 9;
constexpr double kStatusMargin = 7;
constexpr const char* kAdultIcon = "assets/images/adult_icon.png";

// ---- notices ----

// A centred line of one or two texts on a box of the notices' colour, with `margin` above and below
// the box; the second text may react.
double noticeRow(ChatRowLayout& row, const QColor& box, double top, double width, double margin, const QString& first,
                 const AppTextStyle& firstStyle, const QString& second = {}, const AppTextStyle& secondStyle = {},
                 RowHit secondHit = RowHit::none, bool wholeLineHit = false) {
    const QFont firstFont = firstStyle.font();
    const double firstWidth = rowTextWidth(firstFont, first);
    const double secondWidth = second.isEmpty() ? 0 : rowTextWidth(secondStyle.font(), second);
    const double lineHeight =
        std::max(rowLineHeight(firstFont), second.isEmpty() ? 0.0 : rowLineHeight(secondStyle.font()));
    const double available = std::max(0.0, width - 2 * kRowPadH);
    // When the line is too long the second text keeps its width and the first gives way. With a
    // width of 300 there are 276 px available; texts of 250 and 60 give a total of 276 from x =
    // 12, the first cut to 216 and the second whole at x = 228. A second text wider than the line
    // leaves the first no room and is cut itself.
    const double total = std::min(available, firstWidth + secondWidth);
    double x = (width - total) / 2;
    const double shownFirst = std::min(firstWidth, std::max(0.0, total - secondWidth));
    QPainterPath boxPath;
    boxPath.addRect(QRectF(x, top + margin, total, lineHeight));
    row.pieces.push_back(rowShape(boxPath, box));
    const QRectF firstRect(x, top + margin, shownFirst, lineHeight);
    row.pieces.push_back(rowText(first, firstStyle, firstRect));
    if (!second.isEmpty()) {
        const QRectF secondRect(x + shownFirst, top + margin, std::min(secondWidth, total - shownFirst), lineHeight);
        row.pieces.push_back(rowText(second, secondStyle, secondRect));
        // This is reached only with a second text, so a caller can pass its hit kind
        // unconditionally and switch the reaction off with an empty string.
        if (secondHit != RowHit::none) {
            row.hits.push_back({wholeLineHit ? firstRect.united(secondRect) : secondRect, secondHit, 0});
        }
    }
    return margin + lineHeight + margin;
}

// Returns 0 and adds no pieces when the message yields no local date; layoutChatRow takes that as
// having no date row.
double dateRow(ChatRowLayout& row, const ChatRowInputs& inputs, const ChatMessageItem& message, double width) {
    const auto date = ChatMessageItemExtension::localDate(message);
    if (!date) {
        return 0;
    }
    return noticeRow(row, inputs.config->ext().grayED, 0, width, kDateMargin, DateTimeUtil::toRelativeDesc(*date), inputs.config->fs_10_black06);
}

// Gives the message text followed by the change in square brackets. A missing change, an unknown
// kind or a kind without text all give nullopt, so empty brackets are not shown.
std::optional<QString> familyChangeStatus(const ChatMessageItem& message, const ChatRoomInfo* room) {
    const auto& change = message.familyDetailChange();
    const auto kind = change ? ChatResponseLoadStatusFamilyChangedExtension::familyChangeEnum(*change) : std::nullopt;
    const QString changeText = kind ? FamilyChangeTypeEnumExtension::toText(*kind) : QString();
    if (changeText.isEmpty()) {
        return std::nullopt;
    }
    return ChatMessageItemExtension::toText(message, room).value_or(QString()) + QLatin1Char('[') + changeText +
           QLatin1Char(']');
}

// The message type must be set, since it is dereferenced unchecked; layoutChatRow returns early
// without one. The height returned does not include `top`, and a type not handled here takes no
// space.
double statusRows(ChatRowLayout& row, double top, const ChatRowInputs& inputs, const ChatMessageItem& message,
                  double width) {
    const AppThemeExtension& ext = inputs.config->ext();
    const ChatRoomInfo* room = inputs.room;
    const AppTextStyle plain = rowStyle(14, ext.black06);
    switch (*message.messageType()) {
        // Unlike the other notices, this box spans the whole row and has no margin above or below;
        // only its text keeps the side padding.
        case ChatMessageType::status: {
            const QString text = message.text().value_or(QString());
            const double height = rowLineHeight(plain.font());
            QPainterPath box;
            box.addRect(QRectF(0, top, width, height));
            row.pieces.push_back(rowShape(box, ext.grayED));
            row.pieces.push_back(
                rowText(text, plain, QRectF(kRowPadH, top, width - 2 * kRowPadH, height), Qt::AlignCenter));
            return height;
        }
        case ChatMessageType::statusUnread:
            return noticeRow(row, ext.grayED, top, width, kStatusMargin,
                             ChatMessageItemExtension::toText(message, room).value_or(QString()), plain);
        case ChatMessageType::statusMessageDelete:
        case ChatMessageType::statusCategoryChanged:
            return noticeRow(row, ext.grayED, top, width, kStatusMargin, memberActionLine(message, room), ext.f_12_gray5A());
        case ChatMessageType::statusFamilyChanged:
            return noticeRow(row, ext.grayED, top, width, kStatusMargin,
                             memberActionLine(message, room, familyChangeStatus(message, room)), ext.f_12_gray5A());
        case ChatMessageType::statusRecalled: {
            // The link to edit again needs all three: the user's own message, a text that is not
            // empty and no message id. Otherwise the second text is empty and noticeRow adds no
            // hit area.
            const bool localOwnNotice = message.isSender().value_or(false) &&
                                        !message.text().value_or(QString()).isEmpty() &&
                                        !message.msgId().has_value();
            return noticeRow(row, ext.grayED, top, width, kStatusMargin, memberActionLine(message, room), ext.f_12_gray5A(),
                             localOwnNotice ? S::current()->chatEditAgain() : QString(), ext.f_12_blue(),
                             RowHit::recallLink);
        }
        // The quoted text is drawn as the link, but the whole line reacts. With an empty short
        // text there is no link and the line does not react at all.
        case ChatMessageType::statusMessageUpdate: {
            const QString shortText = ChatMessageItemExtension::updateChargeShortText(message, room);
            return noticeRow(row, ext.grayED, top, width, kStatusMargin, memberActionLine(message, room), ext.f_12_gray5A(),
                             shortText.isEmpty() ? QString() : QLatin1Char(' ') + quotedText(shortText),
                             ext.f_12_blue(),
                             RowHit::updateNotice, true);
        }
        default:
            return 0;
    }
}

// ---- the text bubble ----

RowBlock bubbleBlock(const ChatRowInputs& inputs, const ChatMessageItem& message, double available) {
    const ChatRoomViewConfig& config = *inputs.config;
    const bool own = message.isSender().value_or(false);
    const AppTextStyle& style = own ? config.fs_chatTextMine : config.fs_chatTextOther;
    const QFont font = style.font();
    const AppThemeExtension& ext = config.ext();
    // The bubble keeps its outer margin on both sides; its outline is at most the card width.
    ChatBubble bubble = getBubbleView(own ? ext.green95Alt : ext.whiteAlt, message.text().value_or(QString()), own, 0);
    const double margin = bubble.outerMargin;
    bubble.maxWidth = std::max(0.0, std::min(config.chargeCardMaxWidth, available - 2 * margin));
    // The 30 px are the text's side insets, 10 and 20, used again for the text rectangle below.
    // The lower bound keeps the wrapping width positive in a very narrow row.
    const double maxText = std::max(1.0, bubble.maxWidth - 30);
    // The huge height leaves wrapping limited by width alone, so the measured height covers all
    // lines.
    const QRectF measured =
        QFontMetricsF(font).boundingRect(QRectF(0, 0, maxText, 1e6), Qt::TextWordWrap, bubble.text);
    // Rounding up keeps the drawn text from wrapping earlier than the measured one. A measured
    // width of 84.3 gives 85 + 30 = 115 for the shape and 85 for the text, unless the maximum
    // width is smaller.
    const double shapeWidth = std::min(bubble.maxWidth, std::ceil(measured.width()) + 30);
    // At least one line's height is used, so an empty message still gets a bubble; the 20 px are
    // 10 above and 10 below the text.
    const double shapeHeight = std::ceil(std::max(measured.height(), rowLineHeight(font))) + 20;

    RowBlock block;
    block.width = shapeWidth + 2 * margin;
    block.height = shapeHeight;
    QPainterPath outline = bubble.clipper.path(QSizeF(shapeWidth, shapeHeight));
    outline.translate(margin, 0);
    block.pieces.push_back(rowShape(outline, bubble.color));
    // The wider inset of 20 px lies on the side the bubble is aligned to, the 10 px one on the
    // other.
    const double left = margin + (bubble.alignment.testFlag(Qt::AlignRight) ? 10 : 20);
    block.pieces.push_back(rowText(bubble.text, style, QRectF(left, 10, shapeWidth - 30, shapeHeight - 20),
                                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap));
    block.hits.push_back({QRectF(margin, 0, shapeWidth, shapeHeight), RowHit::content, 0});
    return block;
}

// ---- the two-sided row ----

double dualRow(ChatRowLayout& row, double top, const ChatRowInputs& inputs, const ChatMessageItem& message,
               double width) {
    const ChatRoomViewConfig& config = *inputs.config;
    const AppThemeExtension& ext = config.ext();
    const bool own = message.isSender().value_or(false);
    const std::optional<ChatSendStatus> status = message.sendStatus();
    const bool marked = own && (status == ChatSendStatus::error || status == ChatSendStatus::sending);
    // Room for the mark and its 8 px gap is taken from the content beforehand. In a row 400 wide
    // the content may use 338 px, or 306 with a mark; content of the full 306 starts at x = 44 and
    // the mark at x = 12, exactly at the row's padding. Without this a wide message would push its
    // mark out of the row.
    const double available = std::max(0.0, width - 2 * kRowPadH - kIcon - (marked ? kMark + 8 : 0));
    RowBlock content = message.messageType() == ChatMessageType::charge
                           ? chargeCardBlock(inputs, message, available)
                           : bubbleBlock(inputs, message, available);

    const std::optional<ChatMember> sender = ChatMessageItemExtension::getCreator(message, inputs.room);
    const QString iconUrl = sender ? sender->icon().value_or(QString()) : QString();
    const double iconX = own ? width - kRowPadH - kIcon : kRowPadH;
    const QRectF iconRect(iconX, top + kRowPadV, kIcon, kIcon);
    // A sender without an icon gets the default picture directly, on a grey box. For one with an
    // icon the default is the fallback, drawn whenever the icon itself comes back null.
    RowPiece icon = rowImage(iconUrl.isEmpty() ? QString::fromLatin1(kAdultIcon) : iconUrl, iconRect, 6,
                             QString::fromLatin1(kAdultIcon));
    icon.cacheDays = 365;
    if (iconUrl.isEmpty()) {
        icon.background = ext.grayC7;
    }
    row.pieces.push_back(icon);
    row.hits.push_back({iconRect, RowHit::sender, 0});

    double blockHeight = content.height;
    QPointF contentAt;
    if (own) {
        contentAt = QPointF(iconX - content.width, top + kRowPadV);
        // The mark stands left of the content. Both states draw one, but only the failed one gets
        // a hit area, so a message being sent cannot be retried.
        if (marked) {
            const QRectF mark(contentAt.x() - 8 - kMark, top + kRowPadV + 8, kMark, kMark);
            RowPiece piece;
            piece.kind = status == ChatSendStatus::error ? RowPiece::Kind::errorMark : RowPiece::Kind::spinner;
            piece.rect = mark;
            piece.color = status == ChatSendStatus::error ? ext.red : ext.blueStandard;
            row.pieces.push_back(piece);
            if (status == ChatSendStatus::error) {
                row.hits.push_back({mark, RowHit::retry, 0});
            }
            blockHeight = std::max(blockHeight, 8 + kMark);
        }
    } else {
        // The name line is reserved even when the sender is unknown and the name empty. With a
        // font size of 12 the content starts 17 px lower and the block grows by the same amount.
        const AppTextStyle& nameStyle = config.fs_otherNameStyle;
        const double nameHeight = std::ceil(nameStyle.fontSize);
        const QRectF nameRect(kRowPadH + kIcon + 10, top + kRowPadV, std::max(0.0, available - 10), nameHeight);
        RowPiece name = rowText(sender ? sender->name().value_or(QString()) : QString(), nameStyle, nameRect);
        name.shadow = config.otherNameShadowColor;
        row.pieces.push_back(name);
        contentAt = QPointF(kRowPadH + kIcon, top + kRowPadV + nameHeight + 5);
        blockHeight += nameHeight + 5;
    }
    // Recorded in row coordinates, whereas the block's own pieces and hit areas were laid out from
    // its origin and have to be moved to the same point.
    row.content = QRectF(contentAt, QSizeF(content.width, content.height));
    content.moveInto(row, contentAt);
    // The icon sets the least height: however small the content, the row takes 5 + 38 + 5 = 48 px.
    return kRowPadV + std::max(kIcon, blockHeight) + kRowPadV;
}

}  // namespace

// How far the strip can scroll: content of 500 in a view of 300 gives 200. Zero means everything
// fits, which the other methods use as the test for having no bar.
double RowStrip::maxOffset() const {
    return std::max(0.0, contentWidth - view.width());
}

// Offsets come from outside and may exceed the range, for instance once a wider row needs less
// scrolling, so they are clamped where they are used.
double RowStrip::clampOffset(double offset) const {
    return std::clamp(offset, 0.0, maxOffset());
}

// The thumb's length is to the view as the view is to the content, but not below the minimum. For
// a view of 300 and content of 500 it is 180 (if the minimum is no larger), leaving 120 to travel;
// an offset of 100 out of 200 puts it 60 px from the left. The early return also prevents a
// division by zero.
QRectF RowStrip::barThumb(double offset) const {
    if (maxOffset() <= 0 || contentWidth <= 0) {
        return {};
    }
    const double length = std::max(kBarMinLength, view.width() * view.width() / contentWidth);
    const double travel = std::max(0.0, view.width() - length);
    const double x = view.left() + travel * clampOffset(offset) / maxOffset();
    return QRectF(x, view.bottom() + kBarGap, length, kBarHeight);
}

// Takes in the space under the view while a bar is shown, so that pointing at the bar counts as
// pointing at the strip.
QRectF RowStrip::area() const {
    return view.adjusted(0, 0, 0, maxOffset() > 0 ? kBarSpace : 0);
}

// The inverse of barThumb: with 120 px of travel for 200 px of scrolling, moving the thumb by 60
// moves the content by 100. A thumb that is missing or has no room to move leaves the offset as it
// was, only clamped.
double RowStrip::offsetForThumbShift(double offset, double thumbShift) const {
    const QRectF thumb = barThumb(offset);
    const double travel = view.width() - thumb.width();
    if (thumb.isEmpty() || travel <= 0) {
        return clampOffset(offset);
    }
    return clampOffset(offset + thumbShift * maxOffset() / travel);
}

// The pointer returned refers into `hits`, so it lasts only as long as the layout is kept
// unchanged. It is null when nothing reacts at the point.
const RowHitArea* ChatRowLayout::hitAt(QPointF point, const RowStripOffsets& offsets) const {
    // Later areas lie on top of earlier ones (a thumbnail on its card).
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        if (it->strip >= 0 && it->strip < int(strips.size())) {
            const RowStrip& strip = strips[std::size_t(it->strip)];
            const double shift = strip.clampOffset(offsets.at(it->strip));
            // The area is shifted as it was painted, and the point must also lie in the view;
            // otherwise parts scrolled out of sight would still react. An area at x 350 to 400
            // with an offset of 100 is hit at 250 to 300.
            if (strip.view.contains(point) && it->rect.translated(-shift, 0).contains(point)) {
                return &*it;
            }
        } else if (it->rect.contains(point)) {
            return &*it;
        }
    }
    return nullptr;
}

// Strips whose content fits are skipped, so the caller gets -1 for them just as for a point
// outside.
int ChatRowLayout::scrollingStripAt(QPointF point) const {
    for (int i = 0; i < int(strips.size()); ++i) {
        const RowStrip& strip = strips[std::size_t(i)];
        if (strip.maxOffset() > 0 && strip.area().contains(point)) {
            return i;
        }
    }
    return -1;
}

// Compares the whole text, even if painting shortens it with an ellipsis, and returns the first
// match in painting order.
const RowPiece* ChatRowLayout::findText(const QString& text) const {
    for (const RowPiece& piece : pieces) {
        if (piece.kind == RowPiece::Kind::text && piece.text == text) {
            return &piece;
        }
    }
    return nullptr;
}

// A message without a type gives an empty row of height 0. Otherwise `top` runs down the row: each
// part is laid out from it and then adds its own height.
ChatRowLayout layoutChatRow(const ChatRowInputs& inputs, const ChatMessageItem& message,
                            const ChatMessageItem* previous, double width) {
    ChatRowLayout row;
    row.width = width;
    if (!message.messageType()) {
        return row;
    }
    const ChatMessageType type = *message.messageType();
    // These two types take no space, so a date line above them would stand alone.
    const bool shown = type != ChatMessageType::none && type != ChatMessageType::statusStatistics;
    double top = 0;
    if (shown && rowHasDateRow(message, previous)) {
        top = dateRow(row, inputs, message, width);
        row.hasDateRow = top > 0;
    }
    switch (type) {
        case ChatMessageType::text:
            top += dualRow(row, top, inputs, message, width);
            break;
        case ChatMessageType::charge:
            // A charge message without its item adds nothing of its own, though a date line above
            // it stays.
            if (message.chargeItem()) {
                top += dualRow(row, top, inputs, message, width);
            }
            break;
        case ChatMessageType::audio:
        case ChatMessageType::image:
        // Media messages appear as a plain placeholder line, without an icon, a margin or a hit
        // area.
        case ChatMessageType::video: {
            const QString placeholder = type == ChatMessageType::audio   ? QStringLiteral("[audio]")
                                        : type == ChatMessageType::image ? QStringLiteral("[image]")
                                                                         : QStringLiteral("[video]");
            const AppTextStyle plain = rowStyle(14, inputs.config->ext().black06);
            const double height = rowLineHeight(plain.font());
            row.pieces.push_back(rowText(placeholder, plain, QRectF(kRowPadH, top, width - 2 * kRowPadH, height)));
            top += height;
            break;
        }
        case ChatMessageType::status:
        case ChatMessageType::statusUnread:
        case ChatMessageType::statusMessageUpdate:
        case ChatMessageType::statusRecalled:
        case ChatMessageType::statusMessageDelete:
        case ChatMessageType::statusCategoryChanged:
        case ChatMessageType::statusFamilyChanged:
            top += statusRows(row, top, inputs, message, width);
            break;
        default:
            break;
    }
    row.height = top;
    return row;
}

// ---- painting ----

namespace {

void paintRowImage(QPainter& painter, const RowPiece& piece, ChatRowImages& images) {
    // The rows' pictures are image views' pictures: darkened in the dark theme (the boxes behind
    // them are the rows' own and keep their colours).
    const AppTheme* theme = AppTheme::instance();
    const bool darken = piece.darken && theme != nullptr && theme->isDark();
    // Asking for the picture here is what starts a web load, so pictures are fetched when their
    // row is first painted. Null covers both loading and failure, so the fallback also stands in
    // while the real picture is on its way.
    QImage picture = images.image(piece.image, piece.tint, piece.cacheDays, darken);
    if (picture.isNull() && !piece.fallback.isEmpty()) {
        picture = images.image(piece.fallback, piece.tint, piece.cacheDays, darken);
    }
    // Drawn as every member view draws its picture.
    paintCoverPicture(painter, piece.rect, picture, piece.radius, piece.background);
}

void paintRowMark(QPainter& painter, const RowPiece& piece) {
    painter.save();
    const QRectF box = piece.rect;
    if (piece.kind == RowPiece::Kind::errorMark) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(piece.color);
        // In a box of 24 the disc is 20 across; the exclamation mark is a line from 7 to 14 and a
        // dot at 17.5, which the round pen cap makes visible.
        painter.drawEllipse(box.adjusted(2, 2, -2, -2));
        painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        const double cx = box.center().x();
        painter.drawLine(QPointF(cx, box.top() + 7), QPointF(cx, box.top() + 14));
        painter.drawPoint(QPointF(cx, box.top() + 17.5));
    } else {
        // The turning ring of a message on its way: one turn in 1.4 s, its arc growing and shrinking
        // over two turns.
        static QElapsedTimer clock;
        // One clock serves all spinners, so they turn in step and a layout needs no animation
        // state.
        if (!clock.isValid()) {
            clock.start();
        }
        const double turns = double(clock.elapsed()) / 1400.0;
        // Angles grow anticlockwise from three o'clock, so 90 is the top and subtracting turns
        // clockwise. After 700 ms the turn is 0.5: the arc starts at -90, the bottom, and is 30 +
        // 120 = 150 degrees long. It reaches 270 after one turn and is back at 30 after two.
        const double start = 90 - std::fmod(turns, 1.0) * 360;
        const double sweep = 30 + 240 * (0.5 - 0.5 * std::cos(turns * std::numbers::pi));
        painter.setPen(QPen(piece.color, 4, Qt::SolidLine, Qt::FlatCap));
        painter.setBrush(Qt::NoBrush);
        // Qt takes arc angles in sixteenths of a degree, and a negative span runs clockwise.
        painter.drawArc(box.adjusted(2, 2, -2, -2), int(start * 16), int(-sweep * 16));
    }
    painter.restore();
}

}  // namespace

// Returns whether a spinner was drawn, in which case the caller has to paint again for it to keep
// turning. The render hints, font, pen and brush of the painter are left changed.
bool paintChatRow(QPainter& painter, const ChatRowLayout& row, ChatRowImages& images,
                  const RowStripOffsets& offsets) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Pieces outside any strip do not move. The offset is clamped exactly as in hitAt, so what is
    // seen and what reacts stay together.
    const auto shiftOf = [&](int strip) {
        return strip >= 0 && strip < int(row.strips.size()) ? row.strips[std::size_t(strip)].clampOffset(offsets.at(strip))
                                                             : 0.0;
    };
    int clips = 0;
    bool turning = false;
    for (const RowPiece& piece : row.pieces) {
        const double shift = shiftOf(piece.strip);
        const bool moved = shift != 0;
        if (moved) {
            painter.save();
            painter.translate(-shift, 0);
        }
        switch (piece.kind) {
            case RowPiece::Kind::shape:
                painter.fillPath(piece.path, piece.fill);
                if (piece.strokeWidth > 0) {
                    painter.strokePath(piece.path, QPen(piece.stroke, piece.strokeWidth));
                }
                break;
            case RowPiece::Kind::text: {
                if (piece.rect.width() <= 0) {
                    // Leaves only the switch, so a shifted painter is still restored below.
                    break;
                }
                painter.setFont(piece.font);
                const bool wraps = (piece.flags & Qt::TextWordWrap) != 0;
                // Text that does not wrap is shortened to its rectangle. The extra half pixel
                // keeps rounding from putting an ellipsis on text whose rectangle was measured to
                // fit it exactly.
                const QString shown = wraps ? piece.text
                                            : QFontMetricsF(piece.font).elidedText(piece.text, Qt::ElideRight,
                                                                                   piece.rect.width() + 0.5);
                if (piece.shadow) {
                    // Offset 0.2 by 0.2 and softened: the blur of 0.2 spreads it over about 0.6 px,
                    // drawn as a faint copy at its centre and four around it.
                    const QPointF at(0.2, 0.2);
                    QColor ring = *piece.shadow;
                    ring.setAlphaF(ring.alphaF() * 0.3f);
                    painter.setPen(ring);
                    for (const QPointF spread : {QPointF(0.6, 0), QPointF(-0.6, 0), QPointF(0, 0.6), QPointF(0, -0.6)}) {
                        painter.drawText(piece.rect.translated(at + spread), piece.flags, shown);
                    }
                    QColor core = *piece.shadow;
                    core.setAlphaF(core.alphaF() * 0.6f);
                    painter.setPen(core);
                    painter.drawText(piece.rect.translated(at), piece.flags, shown);
                }
                painter.setPen(piece.color);
                painter.drawText(piece.rect, piece.flags, shown);
                break;
            }
            case RowPiece::Kind::image:
                paintRowImage(painter, piece, images);
                break;
            case RowPiece::Kind::spinner:
            case RowPiece::Kind::errorMark:
                paintRowMark(painter, piece);
                turning = turning || piece.kind == RowPiece::Kind::spinner;
                break;
            // The state saved here stays open until the matching unclip. A clip piece must
            // therefore not be shifted by a strip itself, or the restore after the switch would
            // undo the clip at once.
            case RowPiece::Kind::clip:
                painter.save();
                painter.setClipRect(piece.rect, Qt::IntersectClip);
                ++clips;
                break;
            case RowPiece::Kind::unclip:
                // An unclip without an open clip is ignored, as restoring would take away a state
                // the caller saved.
                if (clips > 0) {
                    painter.restore();
                    --clips;
                }
                break;
        }
        if (moved) {
            painter.restore();
        }
    }
    // Closes clips left open, so the caller's painter state is balanced again and the scroll bars
    // below are not cut off.
    while (clips-- > 0) {
        painter.restore();
    }
    // Bars come last, on top of the pieces and in row coordinates, so they do not scroll with the
    // content. A strip that fits has an empty thumb and gets none.
    for (int i = 0; i < int(row.strips.size()); ++i) {
        if (const QRectF thumb = row.strips[std::size_t(i)].barThumb(shiftOf(i)); !thumb.isEmpty()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(128, 128, 128, 170));
            painter.drawRoundedRect(thumb, RowStrip::kBarHeight / 2, RowStrip::kBarHeight / 2);
        }
    }
    return turning;
}
