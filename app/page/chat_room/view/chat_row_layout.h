#pragma once

#include "app/core/model/chat/chat_message_item.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <array>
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
    // The row's sideways strip it lies in (-1: none): it moves with that strip's offset and reacts
    // only inside it.
    int strip = -1;
};

// A part of a row that scrolls sideways (the thumbnails of a charge card, the member icons of a
// crowded title): the pieces and hit areas of the strip move left by its offset, shown only within
// `view`. While the content is wider than the view, a thin bar below the view tells the position.
struct RowStrip {
    static constexpr double kBarGap = 2;
    static constexpr double kBarHeight = 3;
    static constexpr double kBarMinLength = 16;
    // The room a strip's bar needs below its view.
    static constexpr double kBarSpace = kBarGap + kBarHeight;

    QRectF view;
    double contentWidth = 0;

    double maxOffset() const;
    double clampOffset(double offset) const;
    // The bar's thumb at `offset`, below the view; empty while nothing scrolls.
    QRectF barThumb(double offset) const;
    // The view and the lane of its bar: where the strip takes a drag or a wheel.
    QRectF area() const;
    // The offset that puts the thumb's left edge `thumbShift` px further (dragging the bar).
    double offsetForThumbShift(double offset, double thumbShift) const;
};

// How far each sideways strip of a row is scrolled, by the strip's place in the row.
class RowStripOffsets {
public:
    static constexpr int kMaxStrips = 2;
    double at(int strip) const { return strip >= 0 && strip < kMaxStrips ? _values[std::size_t(strip)] : 0; }
    void set(int strip, double offset) {
        if (strip >= 0 && strip < kMaxStrips) {
            _values[std::size_t(strip)] = offset;
        }
    }
    bool isZero() const { return std::all_of(_values.begin(), _values.end(), [](double v) { return v == 0; }); }

private:
    std::array<double, kMaxStrips> _values{};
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
    // The row's sideways strip it is drawn in (-1: none), moved by that strip's offset.
    int strip = -1;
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
    // An image view's picture, darkened in the dark theme; a backdrop from the image provider keeps
    // its colours.
    bool darken = true;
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
    // The sideways strips, in the order the pieces name them.
    std::vector<RowStrip> strips;

    // The reacting place at a point, with the strips moved by their offsets.
    const RowHitArea* hitAt(QPointF point, const RowStripOffsets& offsets = {}) const;
    // The strip that scrolls (its content wider than its view) whose area holds the point; -1 for none.
    int scrollingStripAt(QPointF point) const;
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
// The strips are drawn moved by their offsets (clamped to their ranges). True when the row shows
// something that moves (a sending ring), which its view repaints every `kTurningFrameMs`.
bool paintChatRow(QPainter& painter, const ChatRowLayout& row, ChatRowImages& images,
                  const RowStripOffsets& offsets = {});
inline constexpr int kTurningFrameMs = 40;
