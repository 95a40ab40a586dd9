/*
 * Moves the focus through a list by an event filter set on each row's Tab stop and on the field
 * above. setRows picks the stops, eventFilter turns a key into an index among the rows that are
 * not hidden, and giveKeysTo moves the focus and scrolls. Rows and field are held by QPointer, so
 * one deleted meanwhile reads as null and is passed over.
 */
#include "common/ui/views/row_keys.h"

#include "common/ui/style/key_place.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QWidget>

RowKeys::RowKeys(QScrollArea* scroll) : QObject(scroll), _scroll(scroll) {}

// Earlier rows keep their filter, but as they are no longer in `_rows` their keys pass through
// untouched.
void RowKeys::setRows(const QList<QWidget*>& rows) {
    _rows.clear();
    for (QWidget* row : rows) {
        // A row that holds its tap area is reached through it: the keys and the ring go there.
        QWidget* stop = row;
        if ((row->focusPolicy() & Qt::TabFocus) == 0) {
            const QList<QWidget*> inside = KeyPlace::stopsIn(row);
            if (!inside.isEmpty()) {
                stop = inside.front();
            }
        }
        stop->installEventFilter(this);
        _rows.append(stop);
    }
}

void RowKeys::enterFrom(QWidget* field) {
    _field = field;
    field->installEventFilter(this);
}

QWidget* RowKeys::firstRow() const {
    for (const QPointer<QWidget>& row : _rows) {
        // isHidden() is about the widget's own flag, so rows of a list not yet on screen count
        // too.
        if (row != nullptr && !row->isHidden()) {
            return row;
        }
    }
    return nullptr;
}

void RowKeys::giveKeysTo(QWidget* row) const {
    if (row == nullptr) {
        return;
    }
    KeyPlace::giveKeysTo(row);
    if (_scroll != nullptr) {
        _scroll->ensureWidgetVisible(row, 0, 0);
    }
}

bool RowKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == _field) {
        if (key == Qt::Key_Down && firstRow() != nullptr) {
            giveKeysTo(firstRow());
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    QList<QWidget*> shown;
    for (const QPointer<QWidget>& row : _rows) {
        if (row != nullptr && !row->isHidden()) {
            shown.append(row);
        }
    }
    const int at = int(shown.indexOf(static_cast<QWidget*>(watched)));
    if (at < 0) {
        return QObject::eventFilter(watched, event);
    }
    int to = -1;
    switch (key) {
    case Qt::Key_Up:
        // Up from the first row goes back to the field it came from.
        if (at == 0 && _field != nullptr && _field->isVisible()) {
            KeyPlace::giveKeysTo(_field);
            return true;
        }
        to = at - 1;
        break;
    case Qt::Key_Down: to = at + 1; break;
    case Qt::Key_Home: to = 0; break;
    case Qt::Key_End: to = int(shown.size()) - 1; break;
    default: return QObject::eventFilter(watched, event);
    }
    // Past either end nothing moves, but the key is still consumed and does not go on to the row
    // or its parents: with three rows shown, Down on index 2 gives 3.
    if (to >= 0 && to < shown.size()) {
        giveKeysTo(shown.at(to));
    }
    return true;
}
