/*
 * Keeps how far each row's strips are scrolled and turns presses, drags and wheel turns into new
 * offsets. Drags and wheel turns both end in setOffset, which clamps to the layout passed in. A
 * drag needs a successful press first and lasts until release, clear or the next press.
 */
#include "app/page/chat_room/view/chat_row_strips.h"

#include <QWheelEvent>

void RowStripScroller::setOffset(const QString& key, const ChatRowLayout& row, int strip, double offset) {
    if (strip < 0 || strip >= int(row.strips.size())) {
        return;
    }
    RowStripOffsets offsets = _offsets.value(key);
    offsets.set(strip, row.strips[std::size_t(strip)].clampOffset(offset));
    // A missing key reads as all zeros, so dropping the entry changes nothing and keeps only
    // scrolled rows in the hash.
    if (offsets.isZero()) {
        _offsets.remove(key);
    } else {
        _offsets.insert(key, offsets);
    }
}

bool RowStripScroller::press(const QString& key, const ChatRowLayout& row, QPointF inRow) {
    _drag.reset();
    const int strip = row.scrollingStripAt(inRow);
    if (strip < 0) {
        return false;
    }
    const double offset = _offsets.value(key).at(strip);
    // The bar is taken a few pixels above and below its thin line.
    const QRectF thumb = row.strips[std::size_t(strip)].barThumb(offset);
    // Keeps the offset at the press because drag gets the whole distance since then, not steps:
    // from 40, a move of -30 gives 70.
    _drag = Drag{key, strip, offset, thumb.adjusted(0, -3, 0, 3).contains(inRow)};
    return true;
}

bool RowStripScroller::drag(const ChatRowLayout& row, QPointF moved) {
    // The layout may differ from the one pressed, so the strip's place is checked again.
    if (!_drag || _drag->strip >= int(row.strips.size())) {
        return false;
    }
    // The content follows the pointer; the bar's thumb follows it the other way round.
    const RowStrip& strip = row.strips[std::size_t(_drag->strip)];
    setOffset(_drag->key, row, _drag->strip,
              _drag->byBar ? strip.offsetForThumbShift(_drag->startOffset, moved.x())
                           : _drag->startOffset - moved.x());
    return true;
}

// Returns true even when the strip is already at its end and the clamped offset does not change.
bool RowStripScroller::wheel(const QString& key, const ChatRowLayout& row, QPointF inRow, double across) {
    const int strip = across != 0 ? row.scrollingStripAt(inRow) : -1;
    if (strip < 0) {
        return false;
    }
    setOffset(key, row, strip, _offsets.value(key).at(strip) - across);
    return true;
}

void RowStripScroller::clear() {
    _offsets.clear();
    _drag.reset();
}

double RowStripScroller::sideways(const QWheelEvent& event) {
    // Pixel deltas win where the device gives them. Otherwise a usual wheel notch of 120 angle
    // units becomes 60 px.
    const QPoint turn = !event.pixelDelta().isNull() ? event.pixelDelta() : event.angleDelta() / 2;
    if (turn.x() != 0) {
        return turn.x();
    }
    return (event.modifiers() & Qt::ShiftModifier) ? turn.y() : 0.0;
}
