#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractScrollArea;

// One-line wrappers. Each gives back its input itself when it has nothing to add.

// A tap area with press feedback running `onTap`; the child itself when there is no action.
QWidget* wrapInkWell(QWidget* child, std::function<void()> onTap);
// A plain tap handler without feedback, with an optional long press; the child itself when there
// is no tap action.
QWidget* wrapGestureDetector(QWidget* child, std::function<void()> onTap,
                             std::function<void()> onLongPress = {});
// On the desktop the list's scroll bar stays visible; elsewhere the list is left as it is.
QAbstractScrollArea* wrapAlwayScrollbar(QAbstractScrollArea* list);
// The child inside a vertically scrolling area when `scroll` is true.
QWidget* wrapSingleChildScrollView(QWidget* child, bool scroll);
// The icon with a red badge at its top end corner holding `text` in white (a dot when the text is
// null); the icon itself when `show` is false and the text is null or empty.
QWidget* wrapBadge(QWidget* icon, bool show, const QString& text = QString());
// The child with a small red dot at its top end corner when `show` is true.
QWidget* wrapWidgetRedDot(QWidget* child, bool show);
// The child clipped to corners of radius 8; null stays null.
QWidget* wrapClipRRect(QWidget* child);

// The holder of a badge or red dot: the child with the badge drawn over its top end corner, sliding
// in when it appears.
class BadgeHolder : public QWidget {
    Q_OBJECT
public:
    // `text` null: no text (a dot); `margin` the badge's inner margin.
    BadgeHolder(QWidget* child, QString text, int margin, QWidget* parent = nullptr);

    QWidget* child() const { return _child; }
    const QString& text() const { return _text; }
    // The badge's rectangle in this holder's coordinates once it has slid in.
    QRect badgeRect() const;

    // Space kept around the child so the badge, which sits 8 up and 10 outward, is not cut off.
    static constexpr int kUp = 8;
    static constexpr int kOut = 10;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Mark;
    QWidget* _child;
    QString _text;
    int _margin;
    Mark* _mark;
};
