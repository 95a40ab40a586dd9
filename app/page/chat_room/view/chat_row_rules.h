#pragma once

#include "app/core/model/chat/chat_message_item.h"
#include "app/core/model/popup_menu_item_model.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class ChatRoomInfo;

// The layout rules of the chat room's rows, cards and message menu as plain functions: the painted
// rows and the menu read them, and the tests check them as tables.

// First character upper case, every other character lower case ("Ann Lee" -> "Ann lee").
QString sentenceCase(const QString& text);

// "你"/"you" for the user's own messages; else the sender's name in `room`, else as the records name
// them (the family controller's member, else "成员" and the id).
QString senderShowName(const ChatMessageItem& message, const ChatRoomInfo* room);

// A date row stands above every row but the unread marker, when the message comes more than 60
// whole minutes after the one above it (always above the oldest one that has a time).
bool rowHasDateRow(const ChatMessageItem& message, const ChatMessageItem* previous);

// The one line of a member's action notice: the sender's display name and `status` (else the
// message's own notice text) joined, in sentence case.
QString memberActionLine(const ChatMessageItem& message, const ChatRoomInfo* room,
                         const std::optional<QString>& status = std::nullopt);

// ---- the charge card ----

struct ChargeCardFlags {
    // The charge's day differs from the day of the message's server time (no server time: differs).
    bool otherDay = false;
    // Same day, and the charge time lies more than 10 whole minutes from the server time.
    bool timeFarOff = false;
    // Memo, project, a located place, a foreign amount, another day or a time far off.
    bool hasDescription = false;
};
ChargeCardFlags chargeCardFlags(const ChatMessageItem& message);

enum class ChargeDescKind { date, time, foreign, project, memo, place, weather };

struct ChargeDescItem {
    ChargeDescKind kind = ChargeDescKind::memo;
    QString text;
    // A separator line comes before it.
    bool separated = false;
    // It takes the remaining width rather than shrinking to its text.
    bool fills = false;
};

// The items of a charge's description row in order. Place and weather join only while the row holds
// fewer than five elements (a separator counts as one).
QList<ChargeDescItem> chargeDescItems(const ChatMessageItem& message, const ChatRoomInfo* room, bool showDate,
                                      bool showTime);

// The member icons of a card's title go into a scrolling line when they do not fit beside the
// category and the amount.
bool chargeMembersCrowded(int memberCount, bool hasPayer, double fontScale, double screenWidth, double categoryWidth,
                          double amountWidth);

// Whether the path of an address ends in a video extension.
bool isVideoAddress(const QString& address);
// The thumbnail row scrolls when it is unbounded with more than two pictures, or when they do not fit.
bool chargeImagesScroll(int count, std::optional<double> maxWidth);

// ---- the message menu ----

// Where the menu panel stands relative to the message: above, at the pointer, or below.
enum class ShowMenuPosition { top, middle, bottom };

struct MenuPanelSize {
    int columns = 0;
    int rows = 0;
    double width = 0;
    double height = 0;
};
// At most five 55 x 40 cells a row, with 5 px at the sides and 10 above and below.
MenuPanelSize menuPanelSize(int itemCount);

struct MenuPlacement {
    ShowMenuPosition position = ShowMenuPosition::middle;
    QPointF topLeft;
};
// The panel opens from the pointer towards the middle of the screen; when the message's box is
// known, above it (the box's top at or below 30 % of the height) or below it (or at the pointer
// when it would not fit below), centred on the box and kept inside the screen.
MenuPlacement placeMenuPanel(QSizeF screen, QPointF pointer, std::optional<QRectF> box, QSizeF panel);

// The nip's size and the gap the panel keeps from the message.
constexpr double kMenuNipSize = 7;
constexpr double kMenuGap = 7.0 / 3;

// Copy, then edit and delete when allowed. Chinese in every language.
QList<PopupMenuItemModel> getChargeMenuItems(bool canEditOrDelete);
// Copy; delete for the sender, an allowed editor or an admin; recall for the sender or an admin;
// charge. In the language of the catalogue.
QList<PopupMenuItemModel> textMenuItems(bool isSender, bool canEditOrDelete, bool isAdmin);
