#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

// Something that happens once, for a coroutine to wait on: `settle` marks it (later calls do
// nothing), `wait` resumes after it — at once when it has happened already, else from the event
// loop once it does. A wait still open when the application quits ends with LifetimeEnded.
class SignalLatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void settle();
    bool isSettled() const { return _settled; }
    QCoro::Task<void> wait();

Q_SIGNALS:
    void settled();

private:
    bool _settled = false;
};
