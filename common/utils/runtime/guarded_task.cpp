/*
 * Turns a caught exception into text and passes it to the Handler registered in ServiceRegistry,
 * or to Qt's critical log when there is none. The registry is asked on each report, so a handler
 * registered later takes effect from the next error.
 */
#include "common/utils/runtime/guarded_task.h"

#include "common/utils/runtime/service_registry.h"

#include <QDebug>

#include <stdexcept>

QString GuardedZone::describe(std::exception_ptr error) {
    try {
        if (error) {
            // An exception_ptr does not show its type; rethrowing lets the catch clauses sort it.
            std::rethrow_exception(error);
        }
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (const QString& text) {
        return text;
    } catch (const char* text) {
        return QString::fromUtf8(text);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
    // Reached only for a null pointer, which gives an empty text.
    return {};
}

void GuardedZone::report(std::exception_ptr error, const QString& where) {
    if (const auto handler = ServiceRegistry::instance().findShared<Handler>(); handler && handler->handle) {
        handler->handle(error, where);
        return;
    }
    qCritical().noquote() << QStringLiteral("Uncaught error%1: %2")
                                 .arg(where.isEmpty() ? QString() : QStringLiteral(" in ") + where, describe(error));
}
