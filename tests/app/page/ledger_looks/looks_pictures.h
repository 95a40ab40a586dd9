#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

namespace ledger_test {

// Lets the pictures a page asked the loopback server for arrive before it is grabbed.
inline void letPicturesArrive(int milliseconds) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

}  // namespace ledger_test
