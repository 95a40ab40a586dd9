#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

// Places a view under the application's change-notifying state objects, so that every view below it
// finds them by type.
class StateStore {
public:
    // `root` itself when `providers` is empty; otherwise a new view holding `root` (which becomes its
    // child) that provides the objects in the given order.
    static QWidget* init(QWidget* root, const QList<QObject*>& providers);

    // The nearest provided object of type T above `view` (the one given last wins); nullptr when none.
    template <typename T>
    static T* of(const QWidget* view) {
        for (const QObject* p : _providersAbove(view)) {
            if (auto* found = qobject_cast<T*>(const_cast<QObject*>(p))) {
                return found;
            }
        }
        return nullptr;
    }

private:
    // Every provided object above `view`, nearest first.
    static QList<const QObject*> _providersAbove(const QWidget* view);
};
