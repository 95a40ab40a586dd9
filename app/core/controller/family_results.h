#pragma once

#include "common/utils/convert/enum_lookup.h"
#include "common/utils/http/failure.h"
#include "common/utils/runtime/expected.h"

#include <QList>

// What the ledger operations answer: the family controller's, and the chat's ledger port's.

// Why an operation on a ledger changed nothing.
enum class FamilyError {
    requestFailed,          // the server said no (or was not reached); the call is in the failure
    notFound,               // the ledger (or what the operation needs of it) is not known here
    notPermitted,           // the user does not administer the ledger
    invalidPhone,           // the phone number is not one
    notChosen,              // nothing (or the current value) was chosen
    noCandidates,           // there is nobody to choose from
    currencyLocked,         // charges are booked in the ledger
    statisticsUnavailable,  // the ledger's totals could not be read; the call is in the failure
    storeUnreadable,        // the ledgers stored on this device could not be read
};
QB_ENUM_NAMES(FamilyError, requestFailed, notFound, notPermitted, invalidPhone, notChosen, noCandidates,
              currencyLocked, statisticsUnavailable, storeUnreadable)

// What the family controller's operations answer; the screen that started one tells the user.
template <typename T = Done>
using FamilyResult = Expected<T, Failure<FamilyError>>;

// A refusal made here, without a call.
template <typename T = Done>
FamilyResult<T> familyRefused(FamilyError reason) {
    return FamilyResult<T>::failure(Failure<FamilyError>(reason));
}

// The failure of a call the server refused (or that did not reach it).
template <typename T = Done>
FamilyResult<T> familyRequestFailed(const ApiResponseBase& response) {
    return FamilyResult<T>::failure(Failure<FamilyError>(FamilyError::requestFailed, response));
}

// A call's answer: done, or the failed call.
inline FamilyResult<> familyAnswerOf(const ApiResponseBase& response) {
    return response.status() ? FamilyResult<>(Done{}) : familyRequestFailed(response);
}

// The data of a call's answer; an answer without it is a failed call as well.
template <typename T>
FamilyResult<T> familyDataOf(const ApiResponse<T>& response) {
    if (!response.status() || !response.data()) {
        return familyRequestFailed<T>(response);
    }
    return *response.data();
}

// How the invitations waiting for the user were answered: the answers sent, and those the server
// refused (each with its call); the others went through.
struct FamilyInvitationAnswers {
    int sent = 0;
    QList<Failure<FamilyError>> refused;
    // Whether any invitation was answered.
    bool handled() const { return sent > 0; }
};
