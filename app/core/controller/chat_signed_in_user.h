#pragma once

#include "app/core/controller/user_results.h"

#include <QtGlobal>

#include <qcoro/qcorotask.h>

// Who is signed in, as the chat sees it. The application registers the user controller's answers;
// this default reads the registered profile and counts the local data as old.
class ChatSignedInUser {
public:
    virtual ~ChatSignedInUser();

    virtual bool isLogined() const;
    virtual qint64 userId() const;
    // True when the user did not sign in during this run, or signed in seven days ago or more: the
    // start then waits for the server.
    virtual bool isLocalDataExpired() const;
    // Refreshes the user's profile without an error toast; the user controller's failure when it
    // did not load.
    virtual QCoro::Task<UserResult<>> loadUserProfile(bool forced);
};
