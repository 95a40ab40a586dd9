#pragma once

#include "common/utils/runtime/pending_wait.h"

#include <QCoreApplication>
#include <QEvent>

// The end of a test program, as the application's own quit: tasks still waiting end (and their
// frames go), and what was let go with deleteLater goes, before the application object does.
inline void endPendingWorkAtExit() {
    PendingWait::endAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
