#pragma once

#include "common/utils/http/api_response.h"

#include <optional>
#include <utility>

// Why an operation has no value: a reason of the operation's own (an enum of its area) and, when a
// server call failed, that call's answer. The operation shows nothing; the screen that started it
// decides whether and how to tell the user (ErrorReport shows the call's words).
template <typename Reason>
class Failure {
public:
    Failure(Reason reason) : _reason(reason) {}
    Failure(Reason reason, const ApiResponseBase& call) : _reason(reason), _call(call) {}

    Reason reason() const { return _reason; }
    // The failed call, when the reason is the server's answer (or its absence).
    const std::optional<ApiResponseBase>& call() const { return _call; }

private:
    Reason _reason;
    std::optional<ApiResponseBase> _call;
};
