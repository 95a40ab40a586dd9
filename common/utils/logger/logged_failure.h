#pragma once

#include "common/utils/logger/log.h"
#include "common/utils/runtime/expected.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <type_traits>
#include <utility>

namespace logged_failure_detail {

// What a log line says of a reason: the enum's text, a failure's reason and its call's words, or a
// text the reason gives itself.
template <typename E>
QString words(const E& error) {
    if constexpr (std::is_enum_v<E>) {
        if constexpr (requires { enumText(error); }) {
            return enumText(error);
        } else {
            return QString::number(static_cast<long long>(error));
        }
    } else if constexpr (requires { error.reason(); }) {
        QString text = words(error.reason());
        if constexpr (requires { error.call()->errorMessage(); }) {
            if (error.call()) {
                text += QStringLiteral(" ") + error.call()->errorMessage();
            }
        }
        return text;
    } else if constexpr (requires { QString(error.text()); }) {
        return error.text();
    } else if constexpr (std::is_convertible_v<E, QString>) {
        return QString(error);
    } else {
        return QStringLiteral("(no words)");
    }
}

}  // namespace logged_failure_detail

// Logs the failure of a result nobody shows (a warning naming `what` and the reason): what a task in
// the background does with its answer. Answers whether it failed.
template <typename T, typename E>
bool logFailure(const Expected<T, E>& result, const QString& what) {
    if (result) {
        return false;
    }
    Log::w(what + QStringLiteral(" failed: ") + logged_failure_detail::words(result.error()));
    return true;
}

// Awaits `task` and logs its failure: for a task started without awaiting whose answer nobody needs.
template <typename T, typename E>
QCoro::Task<void> loggedFailure(QCoro::Task<Expected<T, E>> task, QString what) {
    const Expected<T, E> result = co_await std::move(task);
    logFailure(result, what);
}
