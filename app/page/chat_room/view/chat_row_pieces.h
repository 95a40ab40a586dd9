#pragma once

#include "app/page/chat_room/view/chat_row_layout.h"
#include "app/core/theme/app_text_style.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

// The building blocks the row layouts share: the pieces of one block (a bubble, a card) in its own
// coordinates, and the makers of single pieces.

// Pieces and hit areas in the coordinates of one block, moved into the row when it is placed.
struct RowBlock {
    double width = 0;
    double height = 0;
    std::vector<RowPiece> pieces;
    std::vector<RowHitArea> hits;
    std::optional<RowStrip> strip;

    template <typename Target>
    void moveInto(Target& row, QPointF offset) {
        if (strip) {
            strip->view.translate(offset);
            row.strip = strip;
        }
        for (RowPiece& piece : pieces) {
            piece.rect.translate(offset);
            piece.path.translate(offset);
            row.pieces.push_back(std::move(piece));
        }
        for (RowHitArea& hit : hits) {
            hit.rect.translate(offset);
            row.hits.push_back(hit);
        }
    }
};

double rowLineHeight(const QFont& font);
double rowTextWidth(const QFont& font, const QString& text);
RowPiece rowText(const QString& text, const AppTextStyle& style, QRectF rect,
                 int flags = Qt::AlignLeft | Qt::AlignVCenter);
// A picture covering `rect` with rounded corners; `fallback` stands in while `image` is missing.
RowPiece rowImage(const QString& image, QRectF rect, double radius, const QString& fallback = {});
// An outline filled, and stroked when a stroke width is given.
RowPiece rowShape(const QPainterPath& path, const QColor& fill, const QColor& stroke = {}, double strokeWidth = 0);
// A plain style of the application's font family.
AppTextStyle rowStyle(double size, const QColor& colour);
// Pieces drawn after `clip` keep within its rect until the `unclip` that ends it.
RowPiece rowClip(QRectF rect);
RowPiece rowUnclip();
