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
    std::vector<RowStrip> strips;

    // Moves everything by `offset` into `row`, the strips after those the row has already.
    template <typename Target>
    void moveInto(Target& row, QPointF offset) {
        const int base = int(row.strips.size());
        for (RowStrip& strip : strips) {
            strip.view.translate(offset);
            row.strips.push_back(strip);
        }
        for (RowPiece& piece : pieces) {
            piece.rect.translate(offset);
            piece.path.translate(offset);
            piece.strip = piece.strip >= 0 ? piece.strip + base : -1;
            row.pieces.push_back(std::move(piece));
        }
        for (RowHitArea& hit : hits) {
            hit.rect.translate(offset);
            hit.strip = hit.strip >= 0 ? hit.strip + base : -1;
            row.hits.push_back(hit);
        }
        strips.clear();
        pieces.clear();
        hits.clear();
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
