/*
 * Wraps event delivery in a catch-all and passes what it catches to the hook stored on the
 * application object, or to stderr when there is none.
 */
#include "engine/guarded_application.h"

#include <cstdio>
#include <stdexcept>

namespace {
const char* whatOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}
}  // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        _report(std::current_exception());
        return false;
    }
}

void GuardedApplication::_report(std::exception_ptr error) {
    // Looked up at each error, so a hook set later is found; an unset property reads as 0, a null
    // hook.
    const auto hook = reinterpret_cast<EventErrorHook>(property(eventErrorHookProperty).value<quintptr>());
    if (hook == nullptr) {
        std::fprintf(stderr, "quillbook: uncaught error in an event handler: %s\n", whatOf(error));
        return;
    }
    // Without this inner try, an exception from the hook would leave notify.
    try {
        hook(error);
    } catch (...) {
        std::fprintf(stderr, "quillbook: the error hook failed on: %s\n", whatOf(error));
    }
}
