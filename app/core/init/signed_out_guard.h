#pragma once

#include <QString>

class QObject;

// The check a screen for signed-in users makes each time it is built: a signed-out user is sent to
// the sign-in route once per screen instance, however often the screen is rebuilt meanwhile.
class SignedOutGuard {
public:
    // Whether the stored profile is signed in. When it is not, the first call on `screen` has the
    // application shell send the user on (the sign-in notice as a toast 100 ms later, then
    // "/login"); later calls on the same instance only answer. A new instance starts afresh.
    static bool signedIn(QObject* screen);
    // What a guarded screen shows in place of its content while signed out: the same notice.
    static QString notice();
};
