// The rows of the statistics list: the day header and the charge, laid out from the pieces of the
// room's charge card.
#include "app/page/chat_statistics/screen/chat_room_statistics_list.h"

#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/chat_room/view/chat_charge_card_layout.h"
#include "app/page/chat_room/view/chat_room_view_config.h"
#include "common/utils/datetime/date_time_util.h"
#include "common/utils/locale/locale_texts.h"

#include <algorithm>

namespace {

constexpr double kRowLeft = 16;
constexpr double kRowRight = 16;
constexpr double kRowMargin = 9;
constexpr double kIconCircle = 34;
constexpr double kIconSize = 24;
constexpr double kIconGap = 8;
constexpr double kDescHeight = 22;
// Equal to kIconCircle + kIconGap (34 + 8), so the images start at the same x as the title column:
// 16 + 42 = 58. Change the three together or the images fall out of line with the text.
constexpr double kImagesIndent = 42;
constexpr double kHeaderTop = 14;
constexpr double kHeaderBottom = 5;
constexpr double kHeaderRight = 12;
// The least space between the day and its sums, and between the two sums.
constexpr double kDaySumsMinGap = 8;

QPainterPath rectPath(const QRectF& rect) {
    QPainterPath path;
    path.addRect(rect);
    return path;
}

}  // namespace

// The week's name is added on Mondays alone, so the header of any other day is the formatted date
// without it. The time passed in must already be local, since both the date and the weekday are
// read straight from it.
QString StatisticalListItemCard::dayTitle(const QDateTime& localTime) {
    QString text = DateTimeUtil::localeFormatDate(
        localTime, {QStringLiteral("yyyy"), QStringLiteral("-"), QStringLiteral("mm"), QStringLiteral("-"),
                    QStringLiteral("dd"), QStringLiteral(" "), QStringLiteral("DD")});
    if (localTime.date().dayOfWeek() == Qt::Monday) {
        text += DateTimeUtil::weekNameOfYear(localTime);
    }
    return text;
}

// Gives the income first, when the map holds one, then the expense, which is written as zero when
// the map has none. The result is therefore never empty, and buildItemLayout() relies on that when
// it divides by the number of parts.
QStringList StatisticalListItemCard::daySumsParts(const std::map<ChargeKind, Money>& sums) {
    const auto texts = S::current();
    QStringList parts;
    if (const auto income = sums.find(ChargeKind::income); income != sums.end()) {
        parts << texts->income() + QStringLiteral(": ") + formatNumber(income->second.toDouble());
    }
    const auto expense = sums.find(ChargeKind::expense);
    parts << texts->expense() + QStringLiteral(": ") +
                 formatNumber((expense != sums.end() ? expense->second : Money()).toDouble());
    return parts;
}

QString StatisticalListItemCard::daySumsText(const std::map<ChargeKind, Money>& sums) {
    return daySumsParts(sums).join(QStringLiteral("  "));
}

// Builds the row from top to bottom in coordinates that start at the row's own top left corner,
// with `top` as the running height. Set daySums adds the day header, even when the map in it is
// empty; nullopt leaves the header out. A message without a charge gives a row that has its width
// and no pieces.
ChatRowLayout StatisticalListItemCard::buildItemLayout(const ChatRowInputs& inputs, std::optional<qint64> familyId,
                                                       const ChatMessageItem& message,
                                                       const std::optional<std::map<ChargeKind, Money>>& daySums,
                                                       double width) {
    ChatRowLayout row;
    row.width = width;
    if (!message.chargeItem()) {
        return row;
    }
    const ChatRoomViewConfig& config = *inputs.config;
    const AppThemeExtension& ext = config.ext();
    const ChatMessageChargeItem& charge = *message.chargeItem();
    // The white ground first; its height is known at the end.
    row.pieces.push_back(rowShape({}, ext.white));

    double top = 0;
    if (daySums) {
        // The day, the income (when there is one) and the expense spread over the row: the day at
        // the start, the expense at the end, the income midway between them.
        const AppTextStyle dayStyle = rowStyle(13, ext.black06);
        const AppTextStyle sumsStyle = rowStyle(11, ext.gray99);
        const double line = std::max(rowLineHeight(dayStyle.font()), rowLineHeight(sumsStyle.font()));
        const QString day = dayTitle(ChatMessageChargeItemExtension::chargeLocalTime(charge));
        const QStringList sums = daySumsParts(*daySums);
        // The space between the left margin and the header's right margin; it stops at zero so
        // that a very narrow view gives no negative widths.
        const double room = std::max(0.0, width - kRowLeft - kHeaderRight);
        std::vector<double> sumWidths;
        double sumsWidth = 0;
        for (const QString& part : sums) {
            sumWidths.push_back(rowTextWidth(sumsStyle.font(), part));
            sumsWidth += sumWidths.back();
        }
        // One gap goes before each sum: day to income and income to expense with two sums, day to
        // expense with one.
        const double gaps = kDaySumsMinGap * double(sums.size());
        // A narrow row cuts the day's text first.
        const double dayWidth = std::clamp(room - sumsWidth - gaps, 0.0, rowTextWidth(dayStyle.font(), day));
        // The space left over is shared evenly between the gaps. With a width of 360, room is 332;
        // a day of 100 and sums of 80 and 70 leave 82, so each gap is 41. The income then starts
        // at 157 and the expense at 278, ending at 348, which is the width less kHeaderRight. With
        // no space to spare the gap stays at its minimum of 8.
        const double gap = std::max(kDaySumsMinGap, (room - dayWidth - sumsWidth) / double(sums.size()));
        row.pieces.push_back(rowText(day, dayStyle, QRectF(kRowLeft, kHeaderTop, dayWidth, line)));
        double x = kRowLeft + dayWidth + gap;
        for (qsizetype i = 0; i < sums.size(); ++i) {
            // Once the day's text has been cut to nothing, the sums are cut as well: a part ends
            // at the right margin at the latest, and one that would start beyond it gets zero
            // width.
            const double partWidth = std::min(sumWidths[std::size_t(i)], std::max(0.0, width - kHeaderRight - x));
            row.pieces.push_back(rowText(sums[i], sumsStyle, QRectF(x, kHeaderTop, partWidth, line),
                                         Qt::AlignLeft | Qt::AlignVCenter));
            x += partWidth + gap;
        }
        top = kHeaderTop + line + kHeaderBottom;
    }
    const double contentTop = top;

    const double columnLeft = kRowLeft + kIconCircle + kIconGap;
    const double columnWidth = std::max(0.0, width - columnLeft - kRowRight);
    const bool deleted = message.serverStatus() == 99;
    RowBlock title = buildChargeMessageTitle(
        inputs, charge, ChatMessageChargeItemExtension::getCategoryName(charge, inputs.room), columnWidth, deleted);
    RowBlock desc = buildChargeMessageDesc(inputs, message, columnWidth, {.height = kDescHeight});
    const double columnHeight = title.height + desc.height;
    // The body is as high as the taller of icon and text, and both are centred in it. With a
    // column of 50 the body is 50 and the icon sits 8 lower than the text; with a column of 30 the
    // body is 34 and the text sits 2 lower than the icon.
    const double bodyHeight = std::max(kIconCircle, columnHeight);
    top += kRowMargin;
    RowBlock icon = chargeCategoryIconBlock(charge, familyId, kIconCircle, kIconSize);
    icon.moveInto(row, QPointF(kRowLeft, top + (bodyHeight - kIconCircle) / 2));
    const double columnTop = top + (bodyHeight - columnHeight) / 2;
    // Read before the title is moved into the row, so the description's place does not depend on
    // what moveInto() leaves behind in the block.
    const double titleHeight = title.height;
    title.moveInto(row, QPointF(columnLeft, columnTop));
    desc.moveInto(row, QPointF(columnLeft, columnTop + titleHeight));
    top += bodyHeight;

    RowBlock images = buildChargeImagesRow(config, charge.chargeImages(), charge.chargeThumbImages(),
                                           std::max(0.0, width - kRowLeft - kImagesIndent - kRowRight),
                                           {.canViewDetail = true, .maxWidth = config.chargeCardMaxWidth});
    // A charge without images gives a block of zero height, and then the extra margin is left out
    // too, so the row ends one margin below its text.
    if (images.height > 0) {
        top += kRowMargin;
        const double imagesHeight = images.height;
        images.moveInto(row, QPointF(kRowLeft + kImagesIndent, top));
        top += imagesHeight;
    }
    top += kRowMargin;

    row.height = top;
    // The ground pushed at the start gets its size now that the height is known. It is reached
    // through front(), so no piece may be put before it.
    row.pieces.front().path = rectPath(QRectF(0, 0, width, row.height));
    row.pieces.front().rect = QRectF(0, 0, width, row.height);
    // The dividing line lies inside the row's last half pixel, so it adds nothing to the height,
    // and it runs from the left margin to the right edge.
    row.pieces.push_back(rowShape(rectPath(QRectF(kRowLeft, row.height - 0.5, width - kRowLeft, 0.5)), ext.grayED));
    // The charge without its day header. The card takes the header's height from the top of this
    // rectangle, and places the focus ring and the swipe buttons by it.
    row.content = QRectF(0, contentTop, width, row.height - contentTop);
    // The area for the charge as a whole goes ahead of the hits that the blocks have added. The
    // day header lies outside it.
    row.hits.insert(row.hits.begin(), {row.content, RowHit::content, 0});
    return row;
}
