#pragma once

#include <QString>

// Told of every call the server refused because its sign-in has expired ("10005", or the expired-token
// text), whoever made the call and whether or not anyone shows its failure. The owner of the sign-in
// registers itself in the ServiceRegistry; without one nobody is told.
class SessionExpiry {
public:
    virtual ~SessionExpiry() = default;
    // `token`: the token the refused call was sent with (never empty: a call without one ends no
    // session). The sign-in may have changed since the call went out.
    virtual void sessionExpired(const QString& token) = 0;

    // Tells the registered owner, if any, from the event loop (after the refused call has finished).
    static void announce(const QString& token);
};
