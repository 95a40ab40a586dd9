#pragma once

#include "common/utils/convert/enum_lookup.h"
#include "common/utils/http/failure.h"
#include "common/utils/runtime/expected.h"

// What the user controller's operations answer, and the chat's signed-in user port's.

// Why an operation of the user controller changed nothing.
enum class UserError {
    requestFailed,  // the server said no (or was not reached); the call is in the failure
    notSignedIn,    // the sign-in answer left no complete session
    unchanged,      // the values are the ones the profile holds
    notStored,      // the credential store did not keep the token (it serves this run only) or kept an old one
};
QB_ENUM_NAMES(UserError, requestFailed, notSignedIn, unchanged, notStored)

// What the user controller's operations answer; the screen that started one shows its failure.
template <typename T = Done>
using UserResult = Expected<T, Failure<UserError>>;
