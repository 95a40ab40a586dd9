#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

// A dark menu that opens beside the control that opened it, with a small arrow pointing at that
// control: its entries in a column (rows of icon and title) or side by side (titles only), thin
// lines between them. A tap on an entry closes the menu and reports the entry; a tap outside or
// Escape closes it without a report. Up/Down (Left/Right side by side) and Enter choose from the
// keyboard.
class AnchoredPopup : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        QString title;
        QPixmap icon;  // none when null
        // The thin line after this entry (under it in a column, right of it side by side).
        bool separatorAfter = true;
        // A ready control shown as it is in the icon's box instead of `icon`; the menu takes it over
        // (its taps reach the menu).
        QWidget* iconView = nullptr;
    };

    struct Look {
        QColor background;
        QColor text;
        QColor separator;
        QFont font;
        int radius = 5;
        // Padding of an entry: left, top/bottom, right; the gap between icon and title.
        int paddingLeft = 20;
        int paddingVertical = 14;
        int paddingRight = 40;
        int iconGap = 13;
        int iconSize = 20;
        // Where the menu sits relative to the anchor's edge (negative: overlapping it).
        int margin = 0;
    };

    static constexpr int kArrowWidth = 14;
    static constexpr int kArrowHeight = 7;

    AnchoredPopup(QList<Entry> entries, Look look, Qt::Orientation orientation, QWidget* parent = nullptr);

    // Opens beside `anchor`: below it when there is room in its window, else above; the arrow
    // points at the anchor's centre.
    void popup(QWidget* anchor);
    const QList<Entry>& entries() const { return _entries; }
    // The entry at a point of the menu, -1 for none.
    int entryAt(const QPoint& point) const;
    QRect entryRect(int index) const;
    int hovered() const { return _hovered; }
    bool opensAbove() const { return _above; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void picked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QSize _entrySize(int index) const;
    static bool _hasIcon(const Entry& entry) { return !entry.icon.isNull() || entry.iconView != nullptr; }
    QRect _iconRect(int index) const;
    // Puts the entries' icon controls into their boxes.
    void _placeIconViews();
    QRect _body() const;
    // The rounded body with its arrow.
    QPainterPath _shape() const;
    void _pick(int index);

    QList<Entry> _entries;
    Look _look;
    Qt::Orientation _orientation;
    bool _above = false;
    int _arrowX = 0;
    int _hovered = -1;
    // The current entry was placed by the keys (the menu opened from a ringed button, or the arrows
    // moved it): it is ringed as the keyboard's place until the mouse moves over the menu.
    bool _keyed = false;
    // Whether a press began on the popup: the release of the press that opened it picks nothing.
    bool _pressed = false;
};
