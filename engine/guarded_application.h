#pragma once

#include "engine/hook/event_error_hook.h"

#include <QApplication>

// The host's application object. Qt cannot carry an exception through its event loop, so one that
// escapes an event handler (view code, slots, queued calls) stops here and goes to the hook the
// application library installed; the application keeps running.
class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void _report(std::exception_ptr error);
};
