/*
 * Works out the texts, flags and sizes behind the chat rows, the charge card and the message menu,
 * without drawing and without keeping state between calls. For a card, chargeCardFlags compares
 * the charge's time with the server's, and chargeDescItems then lists the description's items for
 * the date and time switches it is given. For the menu, an item count becomes a panel size, which
 * placeMenuPanel sets at the pointer or beside the message's box.
 */
#include "app/page/chat_room/view/chat_row_rules.h"

#include "app/core/model/chat/chat_room_info.h"
#include "app/core/network_api/common/common_response_weather.h"
#include "app/utils/location/result/location_result.h"
#include "app/generated/l10n.h"
#include "common/utils/datetime/date_time_helper.h"
#include "common/utils/datetime/date_time_util.h"
#include "common/utils/locale/locale_texts.h"

#include <QFileInfo>
#include <QUrl>

#include <cmath>
#include <limits>

QString sentenceCase(const QString& text) {
    if (text.isEmpty()) {
        return text;
    }
    return text.left(1).toUpper() + text.mid(1).toLower();
}

// An unset isSender counts as somebody else's message. The room's name is tried first; without a
// room, a creator or a name the last line decides.
QString senderShowName(const ChatMessageItem& message, const ChatRoomInfo* room) {
    if (!message.isSender().value_or(false) && room != nullptr) {
        if (const auto creator = ChatMessageItemExtension::getCreator(message, room); creator && creator->name()) {
            return *creator->name();
        }
    }
    return ChatMessageItemExtension::getCreatorShowName(message, room);
}

// The unread marker is ruled out first, so it gets no date row however large the time gap is.
bool rowHasDateRow(const ChatMessageItem& message, const ChatMessageItem* previous) {
    if (message.messageType() == ChatMessageType::statusUnread) {
        return false;
    }
    return ChatMessageItemExtension::needShowDateTime(message, previous);
}

// Sentence case is applied after joining, so the capital falls on the name and the status turns
// lower case. A given status replaces the message's own text even when it is empty.
QString memberActionLine(const ChatMessageItem& message, const ChatRoomInfo* room,
                         const std::optional<QString>& status) {
    const QString line = status ? *status : ChatMessageItemExtension::toText(message, room).value_or(QString());
    return sentenceCase(joinTexts({senderShowName(message, room), line}));
}

ChargeCardFlags chargeCardFlags(const ChatMessageItem& message) {
    ChargeCardFlags flags;
    if (!message.chargeItem()) {
        return flags;
    }
    const ChatMessageChargeItem& charge = *message.chargeItem();
    const QDateTime chargeTime = ChatMessageChargeItemExtension::chargeLocalTime(charge);
    const std::optional<QDateTime> server = ChatMessageItemExtension::serverLocalDate(message);
    // A missing server time sets otherDay, which also keeps the block below from reading the empty
    // optional.
    flags.otherDay = !server || DateTimeHelper::intDate(chargeTime) != DateTimeHelper::intDate(*server);
    if (!flags.otherDay) {
        // The division drops part minutes: 10 min 59 s gives 10 and is not far off, 11 min gives
        // 11 and is. The absolute value treats charges before and after the server time alike.
        const qint64 minutes = (server->toMSecsSinceEpoch() - chargeTime.toMSecsSinceEpoch()) / 60000;
        flags.timeFarOff = std::llabs(minutes) > 10;
    }
    const auto filled = [](const std::optional<QString>& text) { return text && !text->isEmpty(); };
    // Must come after both time flags are set, since either one alone is enough for a description.
    flags.hasDescription = filled(charge.chargeDesc()) || filled(charge.chargeProject()) ||
                           (charge.chargeLocation() && LocationResultExtension::hasValue(*charge.chargeLocation())) ||
                           charge.foreignCurrency().has_value() || flags.otherDay || flags.timeFarOff;
    return flags;
}

QList<ChargeDescItem> chargeDescItems(const ChatMessageItem& message, const ChatRoomInfo* room, bool showDate,
                                      bool showTime) {
    QList<ChargeDescItem> items;
    if (!message.chargeItem()) {
        return items;
    }
    const ChatMessageChargeItem& charge = *message.chargeItem();
    const QDateTime local = ChatMessageChargeItemExtension::chargeLocalTime(charge);
    // Counts items and the separators between them; the limit of five below is tested against
    // this, not against items.size().
    int elements = 0;
    if (showDate) {
        const bool otherYear = local.date().year() != QDate::currentDate().year();
        items.append({ChargeDescKind::date, DateTimeUtil::formatDateString(local, otherYear), false, false});
        ++elements;
    }
    if (showTime) {
        items.append({ChargeDescKind::time, local.toString(QStringLiteral("HH:mm")), false, false});
        ++elements;
    }
    // Skips missing and empty texts, so they leave no stray separator. With date and time shown
    // the count is 2; a project makes it 4 and a memo 6, so place and weather drop out.
    const auto add = [&](ChargeDescKind kind, const std::optional<QString>& text, bool fills) {
        if (!text || text->isEmpty()) {
            return;
        }
        const bool separated = elements > 0;
        items.append({kind, *text, separated, fills});
        elements += separated ? 2 : 1;
    };
    // The foreign currency only decides whether this item appears; the text is chargeMoney
    // formatted with the room's currency, or a default ChargeCurrency without a room.
    if (charge.foreignCurrency()) {
        MoneyTextOptions options;
        options.currency = room != nullptr ? room->currency() : ChargeCurrency();
        add(ChargeDescKind::foreign,
            ChargeKindExtension::formatMoneyFullText(charge.chargeKind(), charge.chargeMoney(), options), false);
    }
    add(ChargeDescKind::project, charge.chargeProject(), false);
    add(ChargeDescKind::memo, charge.chargeDesc(), true);
    // The count is tested before adding, so a place that starts at 4 is still let in and brings it
    // to 6.
    if (charge.chargeLocation() && elements < 5) {
        add(ChargeDescKind::place, LocationResultExtension::getAddressShort(*charge.chargeLocation()), true);
    }
    if (charge.chargeWeather() && charge.chargeWeather()->text() && elements < 5) {
        const CommonResponseWeather& weather = *charge.chargeWeather();
        add(ChargeDescKind::weather,
            joinTexts({weather.text().value_or(QString()),
                       CommonResponseWeatherExtension::temperatureText(weather).value_or(QString())}),
            true);
    }
    return items;
}

bool chargeMembersCrowded(int memberCount, bool hasPayer, double fontScale, double screenWidth, double categoryWidth,
                          double amountWidth) {
    if (memberCount <= 0) {
        return false;
    }
    // Each icon needs its scaled 14 px plus 2, and a payer takes one more slot. At scale 1 with
    // three members and a payer that is 64. A 360 px screen with an 80 px category and a 90 px
    // amount leaves 66, so they fit; a fourth member needs 80 and crowds the line. An exact fit
    // counts as crowded.
    const double needed = (14 * fontScale + 2) * (hasPayer ? memberCount + 1 : memberCount);
    return needed >= screenWidth - 32 - 42 - categoryWidth - amountWidth - 50;
}

bool isVideoAddress(const QString& address) {
    // Taking the URL's path drops a query or fragment, so "clip.mp4?x=1" is still seen as mp4. An
    // address without a path is used whole.
    const QString path = QUrl(address).path().isEmpty() ? address : QUrl(address).path();
    const QString name = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Covers a name without a dot and one that only starts with one: ".mp4" has no name before the
    // extension and is no video.
    if (dot <= 0) {
        return false;
    }
    static const QStringList videos = {QStringLiteral("avi"),  QStringLiteral("flv"), QStringLiteral("mkv"),
                                       QStringLiteral("mov"),  QStringLiteral("mp4"), QStringLiteral("mpeg"),
                                       QStringLiteral("webm"), QStringLiteral("wmv")};
    return videos.contains(name.mid(dot + 1).toLower());
}

bool chargeImagesScroll(int count, std::optional<double> maxWidth) {
    if (!maxWidth || std::isinf(*maxWidth)) {
        return count > 2;
    }
    // Room is reckoned for one 68 px slot more than there are pictures. A width of 360 leaves 286:
    // three pictures need 272 and stay still, four need 340 and scroll.
    return *maxWidth - 32 - 42 < (count + 1) * 68.0;
}

MenuPanelSize menuPanelSize(int itemCount) {
    MenuPanelSize size;
    size.columns = itemCount < 5 ? itemCount : 5;
    // Rounds up to whole rows; the check avoids dividing by zero for an empty menu. Seven items
    // give 5 columns and 2 rows, a panel of 285 x 110.
    size.rows = size.columns > 0 ? (itemCount + size.columns - 1) / size.columns : 0;
    size.width = size.columns * 55 + 10;
    size.height = size.rows * 50 + 20 - 10;
    return size;
}

MenuPlacement placeMenuPanel(QSizeF screen, QPointF pointer, std::optional<QRectF> box, QSizeF panel) {
    const double w = screen.width();
    const double h = screen.height();
    MenuPlacement placement;
    // In the right or lower half the panel's far edge meets the pointer, so it opens back towards
    // the middle.
    placement.topLeft.setX(pointer.x() >= w / 2 ? pointer.x() - panel.width() : pointer.x());
    placement.topLeft.setY(pointer.y() >= h / 2 ? pointer.y() - panel.height() : pointer.y());
    if (!box) {
        return placement;
    }
    // On an 800 px high screen a box whose top is at 240 or lower gets the panel above. Otherwise
    // a 110 px panel goes below if the box ends above 690; if not, the pointer placement stands
    // with position middle.
    if (box->top() >= 0.3 * h) {
        placement.position = ShowMenuPosition::top;
    } else if (box->bottom() + panel.height() >= h) {
        return placement;
    } else {
        placement.position = ShowMenuPosition::bottom;
    }
    // Centres the panel on the box, then pulls it back inside. With a 360 px screen, a 285 px
    // panel and a box from 200 to 340, left starts at 127.5, would end at 412.5, and becomes 75.
    double left = box->left() + box->width() / 2 - panel.width() / 2;
    if (left < 0) {
        left = 0;
    } else if (left + panel.width() > w) {
        left = w - panel.width();
    }
    const double top = placement.position == ShowMenuPosition::top ? box->top() - panel.height() - kMenuNipSize - kMenuGap
                                                                   : box->bottom() + kMenuGap;
    placement.topLeft = QPointF(left, top);
    return placement;
}

QList<PopupMenuItemModel> getChargeMenuItems(bool canEditOrDelete) {
    QList<PopupMenuItemModel> items{
        {S::current()->chargeMenuCopy(), QStringLiteral("assets/images/charge_copy.png"), OperationEnum::copy}};
    // Edit and delete come as a pair, so this menu has either one item or three.
    if (canEditOrDelete) {
        items.append(
            {S::current()->chargeMenuEdit(), QStringLiteral("assets/images/charge_edit.png"), OperationEnum::edit});
        items.append({S::current()->chargeMenuDelete(), QStringLiteral("assets/images/charge_delete.png"),
                      OperationEnum::delete_});
    }
    return items;
}

QList<PopupMenuItemModel> textMenuItems(bool isSender, bool canEditOrDelete, bool isAdmin) {
    QList<PopupMenuItemModel> items{
        {S::current()->textMenuCopy(), QStringLiteral("assets/images/charge_copy.png"), OperationEnum::copy}};
    // Delete is open to more people than recall: someone who may edit but is neither sender nor
    // admin gets delete alone.
    if (isSender || canEditOrDelete || isAdmin) {
        items.append({S::current()->textMenuDelete(), QStringLiteral("assets/images/charge_delete.png"),
                      OperationEnum::delete_});
    }
    if (isSender || isAdmin) {
        items.append(
            {S::current()->textMenuRecall(), QStringLiteral("assets/images/charge_delete.png"), OperationEnum::recall});
    }
    items.append(
        {S::current()->textMenuCharge(), QStringLiteral("assets/images/charge_add.png"), OperationEnum::textToCharge});
    return items;
}
