#pragma once

#include "common/utils/http/api_response.h"

#include <QString>

#include <qcoro/qcorotask.h>

// The one place a failed server call becomes a toast. Transport, API classes, records and data
// managers only return what went wrong; the controller or screen that started the operation hands the
// answer here once.
class ErrorReport {
public:
    // What a person is told about a call: the envelope's "[code]: message" when the server said no,
    // the classified words of a failed connection (offline, network unavailable), and nothing for a
    // success or for a failure the client made itself (an unreadable answer, an HTTP status other
    // than 200, a call refused before sending).
    static QString textOf(const ApiResponseBase& response);
    // Shows textOf() as an error toast (through the error translation) and, for a refusal in the
    // server's envelope, posts its code as XEvent::httpErrorCode: only a failure someone reports can
    // end the session ("10005"), never a quiet call in the background. Returns whether the call
    // failed, shown or not, so a caller can add its own words after it.
    static bool show(const ApiResponseBase& response);
    // For an operation whose failure is always told with its code (signing in, a password change):
    // show(), and for a failure the client made itself also its "[code]: message", translated.
    static void showWithCode(const ApiResponseBase& response);

    // Awaits the call, shows its failure as show() does and hands the answer on unchanged.
    template <typename Response>
    static QCoro::Task<Response> reported(QCoro::Task<Response> call) {
        Response response = co_await std::move(call);
        show(response);
        co_return response;
    }
};
