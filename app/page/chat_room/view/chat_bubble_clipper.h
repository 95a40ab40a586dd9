#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>

// Which side of a bubble carries its nip.
enum class BubbleType { toRightBubble, toLeftBubble, toTopBubble, toBottomBubble };

// The outline of a bubble: a rounded body plus a triangular nip. Text bubbles use side nips (from 2n
// to 4n below the top, the point at 3n); the message menu's panel uses a top or bottom nip in the
// middle that points at the message.
struct ChatBubbleClipper4 {
    BubbleType type = BubbleType::toRightBubble;
    double radius = 5;
    double nipSize = 5;

    struct Parts {
        QRectF body;
        std::array<QPointF, 3> nip;
    };
    Parts parts(QSizeF size) const;
    QPainterPath path(QSizeF size) const;
};

// The outline of a charge card in `box`: the rounded body (radius 4) with an arrow 5 wide and 10
// high on the sender's side, its base from 10 to 20 below the top.
QPainterPath chargeDecorationPath(const QRectF& box, bool isSender);

// A text bubble: its outline, the text it shows, the space kept outside it on both sides, its fill,
// the side of the row it stands on and the widest its outline may be.
struct ChatBubble {
    ChatBubbleClipper4 clipper;
    QString text;
    double outerMargin = 5;
    QColor color;
    Qt::Alignment alignment = Qt::AlignLeft;
    double maxWidth = 0;
};

// The bubble of a text message: own messages on the right with the nip on the right, the others on
// the left.
ChatBubble getBubbleView(const QColor& color, const QString& text, bool isOwn, double maxWidth);
