#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QTimer;

// A list whose rows the user puts into a new order. A press anywhere on a row starts dragging it at
// once (no long press, no distance to cover); the dragged row follows the pointer, keeps its look,
// without a shadow, and settles into its gap in 200 ms. In a scroll area, a pointer held near the
// area's edge scrolls the list under it, faster the nearer the edge, for as long as it stays there. From the keyboard, Up and Down pick a row and Ctrl+Up / Ctrl+Down
// (Ctrl+Left / Ctrl+Right when horizontal) move it.
//
// A move is reported as the user made it: the row taken from `from` and dropped into the gap before
// `to`, both counted in the list before the move (so moving the first of four rows to the end is
// (0, 4)). The list has already applied it when `moved` is emitted. Rows are told apart by a key
// text, which stays with a row while it moves.
class ReorderableList : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString key;
        QWidget* widget = nullptr;
    };

    explicit ReorderableList(Qt::Orientation orientation = Qt::Vertical, QWidget* parent = nullptr);

    // Replaces the rows; the list takes the widgets.
    void setRows(const QList<Row>& rows);
    QStringList keys() const;
    int count() const { return static_cast<int>(_rows.size()); }
    QWidget* rowAt(int index) const;
    int currentIndex() const { return _current; }
    void setCurrentIndex(int index);

    // The row at `from` into the gap before `to` (counted before the move); out of range or no
    // change: nothing happens.
    void moveRow(int from, int to);
    // Where the row lands: one less than `to` when it moves down.
    static int landingIndex(int from, int to) { return from < to ? to - 1 : to; }

    // The row being dragged, or -1.
    int draggedIndex() const { return _dragged; }

    // How near the scroll area's edge the pointer scrolls, and the most it scrolls per step.
    static constexpr int kAutoScrollEdge = 32;
    static constexpr int kAutoScrollStep = 12;
    static constexpr int kAutoScrollMs = 16;

Q_SIGNALS:
    void moved(int from, int to);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int _rowIndexAt(const QPoint& point) const;
    int _along(const QPoint& point) const;
    // The gap (0..count) the dragged row would drop into with its ghost where it is now.
    int _gapForGhost() const;
    void _placeDragged(int index);
    // The ghost moved to the pointer (global position) and the gap under it.
    void _dragTo(const QPoint& global);
    void _autoScroll();
    void _finishDrag();
    void _relayout();

    Qt::Orientation _orientation;
    QBoxLayout* _layout;
    QList<Row> _rows;
    int _current = -1;
    // Dragging: the row's start index, its index now, the ghost picture and the press offset.
    int _dragged = -1;
    int _dragStart = -1;
    QPointer<QLabel> _ghost;
    QPoint _grabOffset;
    QPoint _pointer;
    QTimer* _scrollTimer;
};
