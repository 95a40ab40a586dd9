/*
 * Turns a caught exception into log text and tells program errors from other exceptions by their
 * C++ type.
 */
#include "common/ui/start/error_details.h"

#include "common/utils/runtime/guarded_task.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <typeinfo>
#include <variant>

QString ErrorDetails::exceptionText() const {
    return GuardedZone::describe(exception);
}

QString ErrorDetails::toString() const {
    QString text = (library.isEmpty() ? QStringLiteral("error") : library) + QStringLiteral(": ") + exceptionText();
    if (!stack.isEmpty()) {
        text += QStringLiteral("\n  at ") + stack;
    }
    return text;
}

bool ErrorDetails::isException(std::exception_ptr error) {
    // Rethrowing a null pointer is undefined behaviour, so it is answered here as no exception.
    if (!error) {
        return false;
    }
    // An exception_ptr hides its type, so rethrowing lets the handlers sort it: std::out_of_range
    // is a logic_error and gives false, std::runtime_error reaches the last handler and gives
    // true.
    try {
        std::rethrow_exception(error);
    } catch (const std::logic_error&) {
        return false;
    } catch (const std::bad_cast&) {
        return false;
    } catch (const std::bad_optional_access&) {
        return false;
    } catch (const std::bad_variant_access&) {
        return false;
    } catch (const std::bad_function_call&) {
        return false;
    } catch (...) {
        return true;
    }
}
