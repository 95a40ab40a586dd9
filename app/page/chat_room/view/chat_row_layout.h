#pragma once

#include "app/core/model/chat/chat_message_item.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class ChatRoomViewConfig;
class ChatRowRoom;
class ChatRowImages;
class QPainter;

// What a place of a row does when it is tapped.
enum class RowHit { none, content, sender, retry, recallLink, updateNotice, thumbnail };

struct RowHitArea {
    QRectF rect;
    RowHit kind = RowHit::none;
    // The thumbnail's position for `thumbnail`.
    int index = 0;
};

// One thing a row draws, in row coordinates.
struct RowPiece {
    enum class Kind { shape, text, image, spinner, errorMark, clip, unclip };
    Kind kind = Kind::shape;
    QRectF rect;
    // shape: the outline, filled and then stroked when a stroke width is given.
    QPainterPath path;
    QColor fill;
    QColor stroke;
    double strokeWidth = 0;
    // text
    QString text;
    QFont font;
    QColor color;
    int flags = 0;
    std::optional<QColor> shadow;
    // image: a web address or asset, else `fallback`; covering the rect with rounded corners (a
    // circle when `radius` is half the side), tinted, on a background.
    QString image;
    QString fallback;
    double radius = 0;
    std::optional<QColor> tint;
    std::optional<QColor> background;
    int cacheDays = 7;
};

// One row of the chat room laid out for a width: its height, what it draws and where it reacts.
struct ChatRowLayout {
    double width = 0;
    double height = 0;
    std::vector<RowPiece> pieces;
    std::vector<RowHitArea> hits;
    // The message's own box (bubble or card) that the menu points at; empty for notices.
    QRectF content;
    bool hasDateRow = false;

    const RowHitArea* hitAt(QPointF point) const;
    // The first text piece with exactly this text; null when none.
    const RowPiece* findText(const QString& text) const;
};

// What every row of one room reads while it is laid out.
struct ChatRowInputs {
    const ChatRoomViewConfig* config = nullptr;
    const ChatRowRoom* room = nullptr;
};

// The row of `message`, with the message above it (older) as `previous`. A message type without a
// row gives a row of no height.
ChatRowLayout layoutChatRow(const ChatRowInputs& inputs, const ChatMessageItem& message,
                            const ChatMessageItem* previous, double width);

// Draws a laid-out row with its top-left at the painter's origin; pictures come from `images`
// (missing ones are asked for and leave their background).
void paintChatRow(QPainter& painter, const ChatRowLayout& row, ChatRowImages& images);
