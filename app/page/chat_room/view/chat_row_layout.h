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
    // In the row's sideways strip: moves with the strip's offset and reacts only inside it.
    bool inStrip = false;
};

// The part of a row that scrolls sideways (the thumbnails of a charge card): the pieces and hit
// areas marked `inStrip` move left by the strip's offset, shown only within `view`. A thin bar
// along the bottom of the view tells the position while the content is wider than the view.
struct RowStrip {
    static constexpr double kBarHeight = 3;
    static constexpr double kBarMinLength = 16;

    QRectF view;
    double contentWidth = 0;

    double maxOffset() const;
    double clampOffset(double offset) const;
    // The bar's thumb at `offset`; empty while nothing scrolls.
    QRectF barThumb(double offset) const;
    // The offset that puts the thumb's left edge `thumbShift` px further (dragging the bar).
    double offsetForThumbShift(double offset, double thumbShift) const;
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
    // Drawn in the row's sideways strip, moved by its offset.
    bool inStrip = false;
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
    // The sideways strip, when the row has one.
    std::optional<RowStrip> strip;

    // The reacting place at a point, with the strip moved by `stripOffset`.
    const RowHitArea* hitAt(QPointF point, double stripOffset = 0) const;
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
// The strip, when there is one, is drawn moved by `stripOffset` (clamped to its range).
void paintChatRow(QPainter& painter, const ChatRowLayout& row, ChatRowImages& images, double stripOffset = 0);
