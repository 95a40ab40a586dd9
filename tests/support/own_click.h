#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QTest>
#include <QWidget>

#include <utility>

// Clicks `widget` as a person would and tells whether the widget was destroyed while its own click
// was still being handled (a handler that rebuilds the widget's row and deletes it at once: the click
// handling then goes on on a deleted object). Deletions the click deferred are done before it answers.
inline bool destroyedByItsOwnClick(QWidget* widget) {
    bool inClick = true;
    bool destroyedInClick = false;
    QObject witness;
    QObject::connect(widget, &QObject::destroyed, &witness, [&] { destroyedInClick = inClick; });
    QTest::mouseClick(widget, Qt::LeftButton);
    inClick = false;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return destroyedInClick;
}

// A click as the window system delivers it: press and release with their time stamps (ms), so that
// what counts presses by their time (a double click) sees them as a person's.
inline void stampedClick(QWidget* widget, QPoint at, quint64 pressedAt) {
    for (const auto& [type, time] : {std::pair{QEvent::MouseButtonPress, pressedAt},
                                     std::pair{QEvent::MouseButtonRelease, pressedAt + 60}}) {
        QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        event.setTimestamp(time);
        QApplication::sendEvent(widget, &event);
    }
}
