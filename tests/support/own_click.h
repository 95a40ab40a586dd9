#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTest>
#include <QWidget>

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
