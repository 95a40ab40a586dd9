#pragma once

#include "app/page/chat_room/view/chat_row_layout.h"
#include "tests/support/look_grabs.h"

#include <QFontMetricsF>
#include <QHash>

#include <cmath>
#include <vector>

// The pixel of `box` in `picture` whose colour lies farthest from the box's most common colour: the
// ink of what is drawn on a ground.
inline QPoint inkIn(const QImage& picture, const QRect& box) {
    const QRect area = box.intersected(picture.rect());
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            ++counts[picture.pixel(x, y) & 0xFFFFFFu];
        }
    }
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    }
    QPoint ink = area.topLeft();
    int farthest = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            const int distance = std::abs(qRed(pixel) - qRed(ground)) + std::abs(qGreen(pixel) - qGreen(ground)) +
                                 std::abs(qBlue(pixel) - qBlue(ground));
            if (distance > farthest) {
                farthest = distance;
                ink = QPoint(x, y);
            }
        }
    }
    return ink;
}

// Checks of painted chat rows on a look's picture. The rows draw their texts and shapes themselves,
// so the checks read the rows' layouts for where a thing stands and the picture for what was drawn
// there: a text is found in the layouts, must fit its box and lie in the picture, and its ink must
// have the colour asked for.
class RowLook {
public:
    // `scale`: picture pixels per px.
    RowLook(Look& look, double scale) : _look(look), _scale(scale) {}

    // A row drawn with its top-left corner at `topLeft` (px, in the picture's own px).
    int add(const ChatRowLayout& row, QPointF topLeft) {
        _rows.push_back({row, topLeft});
        return int(_rows.size()) - 1;
    }
    int rowCount() const { return int(_rows.size()); }
    const ChatRowLayout& row(int index) const { return _rows[std::size_t(index)].layout; }
    QPointF rowOrigin(int index) const { return _rows[std::size_t(index)].origin; }

    // The picture's pixel that holds `point` of row `index`.
    QPoint toPicture(int index, QPointF point) const {
        const QPointF at = (point + rowOrigin(index)) * _scale;
        return QPoint(int(std::floor(at.x())), int(std::floor(at.y())));
    }
    QRect toPicture(int index, const QRectF& rect) const {
        const QRectF box((rect.topLeft() + rowOrigin(index)) * _scale, rect.size() * _scale);
        return box.toAlignedRect();
    }

    // The row that draws a text piece of exactly `text`; -1 when none does.
    int rowWithText(const QString& text) const {
        for (int i = 0; i < rowCount(); ++i) {
            if (textPiece(i, text) != nullptr) {
                return i;
            }
        }
        return -1;
    }
    const RowPiece* textPiece(int index, const QString& text) const {
        for (const RowPiece& piece : row(index).pieces) {
            if (piece.kind == RowPiece::Kind::text && piece.text == text) {
                return &piece;
            }
        }
        return nullptr;
    }

    // Some row draws `text` whole in `colour`: the piece of that text is wide (and, wrapped, high)
    // enough for all of it, lies in the picture, and the pixel of its box that stands out most from
    // the box's ground (its most common colour) has `colour`. Gives the row, -1 when none draws it.
    int showsText(const QString& text, const QColor& colour, int tolerance = 40) {
        const int index = rowWithText(text);
        if (index < 0) {
            ADD_FAILURE() << _look.file().toStdString() << ": no row draws \"" << text.toStdString()
                          << "\"; drawn are: " << drawnTexts().join(QStringLiteral(" | ")).toStdString();
            return -1;
        }
        const RowPiece& piece = *textPiece(index, text);
        const QFontMetricsF metrics(piece.font);
        if ((piece.flags & Qt::TextWordWrap) != 0) {
            const QRectF needed =
                metrics.boundingRect(QRectF(0, 0, piece.rect.width(), 1e6), piece.flags, piece.text);
            if (needed.height() > piece.rect.height() + 1) {
                ADD_FAILURE() << _look.file().toStdString() << ": \"" << piece.text.toStdString() << "\" needs "
                              << needed.height() << " px of height, its box has " << piece.rect.height();
            }
        } else if (metrics.horizontalAdvance(piece.text) > piece.rect.width() + 0.5) {
            ADD_FAILURE() << _look.file().toStdString() << ": \"" << piece.text.toStdString() << "\" needs "
                          << metrics.horizontalAdvance(piece.text) << " px, its box has " << piece.rect.width()
                          << ": it is cut short";
        }
        const QRect box = toPicture(index, piece.rect);
        if (!_look.picture().rect().contains(box)) {
            ADD_FAILURE() << _look.file().toStdString() << ": \"" << piece.text.toStdString()
                          << "\" lies outside the picture";
            return index;
        }
        _look.hasColourAt(inkIn(_look.picture(), box), colour, tolerance);
        return index;
    }
    // No row draws `text`.
    void lacksText(const QString& text) {
        const int index = rowWithText(text);
        if (index >= 0) {
            ADD_FAILURE() << _look.file().toStdString() << ": row " << index << " draws \"" << text.toStdString()
                          << "\", which it must not";
        }
    }

    // The colour at `point` of row `index` is `light` or `dark` as the look is.
    void hasColourAt(int index, QPointF point, const QColor& light, const QColor& dark, int tolerance = 10) {
        _look.hasThemeColourAt(toPicture(index, point), light, dark, tolerance);
    }

    // The texts the rows draw, for a failure's message.
    QStringList drawnTexts() const {
        QStringList texts;
        for (const PlacedRow& placed : _rows) {
            for (const RowPiece& piece : placed.layout.pieces) {
                if (piece.kind == RowPiece::Kind::text && !piece.text.isEmpty()) {
                    texts << piece.text;
                }
            }
        }
        return texts;
    }

private:
    struct PlacedRow {
        ChatRowLayout layout;
        QPointF origin;
    };

    Look& _look;
    double _scale = 1;
    std::vector<PlacedRow> _rows;
};
