#pragma once

#include "common/utils/convert/enum_lookup.h"

// Why the user is signed out (UserController::signedOut).
enum class SignOutReason {
    userAsked,       // the user signed out (or left the account) on this device
    sessionExpired,  // the server refused a call for an expired sign-in
    signInRequired,  // a screen for signed-in users was opened while nobody is signed in
};
QB_ENUM_NAMES(SignOutReason, userAsked, sessionExpired, signInRequired)
