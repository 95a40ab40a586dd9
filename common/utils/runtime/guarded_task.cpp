#include "common/utils/runtime/guarded_task.h"

#include "common/utils/logger/log.h"

#include <stdexcept>

namespace {
GuardedZone::Handler& handlerSlot() {
    static GuardedZone::Handler handler;
    return handler;
}
}  // namespace

void GuardedZone::setHandler(Handler handler) {
    handlerSlot() = std::move(handler);
}

QString GuardedZone::describe(std::exception_ptr error) {
    try {
        if (error) {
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
    return {};
}

void GuardedZone::report(std::exception_ptr error, const QString& where) {
    if (auto& handler = handlerSlot()) {
        handler(error, where);
        return;
    }
    Log::e(QStringLiteral("Uncaught error%1: %2")
               .arg(where.isEmpty() ? QString() : QStringLiteral(" in ") + where, describe(error)));
}
