#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

// A group of controls that is one Tab stop, as a desktop toolbar or icon view is: the arrows move the
// keys among its members, Tab leaves the group from the one that has them. Left and Right go to the
// previous and the next member in order, Up and Down to the nearest member in the row above or below,
// Home and End to the first and the last. Only one member at a time is a Tab stop: the one the keys
// were on last (at first the current one given, else the first).
class ArrowKeys : public QObject {
public:
    explicit ArrowKeys(QWidget* owner);

    // Before the members are made anew: notes which member has the keys and takes them from it, so
    // that they do not wander off while it goes.
    void noteKeys();
    // The members, in order. When the keys were on a member of the group before (noted, or there
    // now), they go to the new member in the same place; `current` is the stop otherwise.
    void setMembers(const QList<QWidget*>& members, QWidget* current = nullptr);
    QList<QWidget*> members() const;
    // The member that is the group's Tab stop.
    QWidget* stop() const { return _stop; }

    // Where an arrow `key` leads from box `from` among `boxes` (in one coordinate system, in order);
    // -1 when it leads nowhere. Shared by groups that paint their members themselves.
    static int neighbour(const QList<QRect>& boxes, int from, int key);
    static bool isArrowKey(int key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _makeStop(QWidget* member);
    void _moveTo(QWidget* member);

    QList<QPointer<QWidget>> _members;
    QPointer<QWidget> _stop;
    qsizetype _keysAt = -1;
};
