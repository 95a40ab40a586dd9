#pragma once

#include "app/page/chat_room/view/chat_row_layout.h"

#include <QHash>
#include <QPointF>
#include <QString>

#include <optional>

class QWheelEvent;

// The sideways strips of painted rows as the user moves them: the offsets, kept by row (a message's
// guid) while the view lives, a drag of the content or of the bar below it, and a sideways wheel.
class RowStripScroller {
public:
    RowStripOffsets offsets(const QString& key) const { return _offsets.value(key); }
    // Sets a strip's offset, clamped to its range.
    void setOffset(const QString& key, const ChatRowLayout& row, int strip, double offset);

    // A press at `inRow` of a row: true when it lies on a strip that scrolls; moves then drag it.
    bool press(const QString& key, const ChatRowLayout& row, QPointF inRow);
    // The pointer `moved` px from the press, the drag under way: true when a strip followed it.
    bool drag(const ChatRowLayout& row, QPointF moved);
    void release() { _drag.reset(); }
    // A sideways wheel turn of `across` px at `inRow`: true when a strip took it.
    bool wheel(const QString& key, const ChatRowLayout& row, QPointF inRow, double across);
    void clear();

    // The sideways part of a wheel turn in px: horizontal, or vertical with Shift held; 0 for none.
    static double sideways(const QWheelEvent& event);

private:
    struct Drag {
        QString key;
        int strip = -1;
        double startOffset = 0;
        bool byBar = false;
    };
    QHash<QString, RowStripOffsets> _offsets;
    std::optional<Drag> _drag;
};
