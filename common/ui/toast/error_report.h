#pragma once

#include "common/utils/http/api_response.h"
#include "common/utils/http/failure.h"
#include "common/utils/runtime/expected.h"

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
    // Shows textOf() as an error toast (through the error translation). Returns whether the call
    // failed, shown or not, so a caller can add its own words after it. Nothing else follows from the
    // code: an expired sign-in has signed out already (the HTTP client tells the owner of the sign-in
    // of every such call, with the token it went with, whether or not its failure is shown).
    static bool show(const ApiResponseBase& response);
    // For an operation whose failure is always told with its code (signing in, a password change):
    // show(), and for a failure the client made itself also its "[code]: message", translated.
    static void showWithCode(const ApiResponseBase& response);

    // A failed operation: shows its failed call as show() does; a reason of the operation's own is
    // the caller's to tell. Returns true (the operation failed).
    template <typename Reason>
    static bool show(const Failure<Reason>& failure) {
        if (failure.call()) {
            show(*failure.call());
        }
        return true;
    }
    template <typename Reason>
    static void showWithCode(const Failure<Reason>& failure) {
        if (failure.call()) {
            showWithCode(*failure.call());
        }
    }
    // For an operation that words its failure itself: shows `words` instead of the call's own (nothing
    // when empty).
    static void showInWords(const ApiResponseBase& response, const QString& words);
    template <typename Reason>
    static void showInWords(const Failure<Reason>& failure, const QString& words) {
        if (failure.call()) {
            showInWords(*failure.call(), words);
        } else {
            toastError(words);
        }
    }
    // For an operation that adds words of its own after the call's (a failed delete, an upload that
    // names its file): show(), then `words` as a second error toast (nothing when empty).
    template <typename Reason>
    static void showAndAdd(const Failure<Reason>& failure, const QString& words) {
        show(failure);
        toastError(words);
    }
    // Shows the failure of a result, if it has one; returns whether it failed.
    template <typename T, typename Reason>
    static bool show(const Expected<T, Failure<Reason>>& result) {
        return !result.has_value() && show(result.error());
    }

    // Awaits the call, shows its failure as show() does and hands the answer on unchanged.
    template <typename Response>
    static QCoro::Task<Response> reported(QCoro::Task<Response> call) {
        Response response = co_await std::move(call);
        show(response);
        co_return response;
    }
    // Awaits the call and shows its failure as show() does, for a caller that does nothing more with
    // the answer.
    template <typename Response>
    static QCoro::Task<void> shown(QCoro::Task<Response> call) {
        show(co_await std::move(call));
    }
    // The same, and on success `success` as a toast (nothing when empty).
    template <typename Response>
    static QCoro::Task<Response> reported(QCoro::Task<Response> call, QString success) {
        Response response = co_await std::move(call);
        if (!show(response)) {
            toastSuccess(success);
        }
        co_return response;
    }
    // Shows `text` as a plain toast unless it is empty.
    static void toastSuccess(const QString& text);

private:
    static void toastError(const QString& text);
};
