#pragma once

#include "common/utils/runtime/lifetime.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

struct ChatGroupIconDimens {
    static constexpr double radius = 2.3;
    static constexpr QRgb color = 0xFFDEDEDE;
    static constexpr double defaultSize = 46;
    // At most this many pictures are drawn; later ones are left out so nothing spills below the square.
    static constexpr int maxPictures = 9;
    static constexpr int cacheDays = 365;
};

// Where the pictures of a group avatar of side `size` go.
struct ChatGroupIconLayout {
    double size = ChatGroupIconDimens::defaultSize;
    // The square's corner radius.
    double squareRadius = 0;
    // Each picture's corner radius (0: square cells).
    double pictureRadius = 0;
    // Cells start this far below the square's top edge.
    double contentTop = 0;
    // One rectangle per picture, in picture order, relative to the content area.
    QList<QRectF> cells;

    // The placement of `count` pictures (clamped to 0..maxPictures).
    static ChatGroupIconLayout make(int count, double size = ChatGroupIconDimens::defaultSize);
};

// A ledger's avatar: up to nine member pictures in a grey square, placed the way group chats show
// them. Pictures are asset paths or web addresses; an empty list leaves the grey square alone.
class ChatGroupIcon : public QWidget {
    Q_OBJECT
public:
    explicit ChatGroupIcon(QStringList images, double size = ChatGroupIconDimens::defaultSize,
                           QWidget* parent = nullptr);

    const QStringList& images() const { return _images; }
    double iconSize() const { return _size; }
    const ChatGroupIconLayout& layout() const { return _layout; }
    QSize sizeHint() const override;

    // Draws an avatar of `images` at `topLeft`; pictures not yet loaded show as the grey square.
    // Cards paint many avatars this way without a view of their own each.
    static void paint(QPainter& painter, const QPointF& topLeft, const QStringList& images, double size,
                      const std::function<void()>& onLoaded = {});

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList _images;
    double _size;
    ChatGroupIconLayout _layout;
    Lifetime _life;
};
