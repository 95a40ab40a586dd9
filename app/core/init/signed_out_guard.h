#pragma once

#include <QString>

class QObject;

// The check a screen for signed-in users makes each time it is built: a missing sign-in is announced
// once per screen instance (UserController::requireSignIn), however often the screen is rebuilt
// meanwhile; the application shell follows the announcement to the sign-in route.
class SignedOutGuard {
public:
    // Whether the stored profile is signed in. When it is not, the first call on `screen` announces it
    // (the shell shows the sign-in notice as a toast 100 ms later, then "/login"); later calls on the
    // same instance only answer. A new instance starts afresh.
    static bool signedIn(QObject* screen);
    // What a guarded screen shows in place of its content while signed out: the same notice.
    static QString notice();
};
