#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

// The operating system's credential store, where secrets (the sign-in token) live instead of in the
// preferences. The application's is found in the ServiceRegistry under this type (the platform's store
// through QtKeychain when none is registered); tests register a fake with ScopedService.
class CredentialStore {
public:
    enum class Status { found, notFound, unavailable };
    struct ReadResult {
        Status status = Status::unavailable;
        QString secret;
    };

    virtual ~CredentialStore() = default;

    // Arguments are taken by value: a call may outlive its caller when the caller stops waiting.
    virtual QCoro::Task<ReadResult> readSecret(QString key) = 0;
    // True when the secret was stored; false when the store did not take it.
    virtual QCoro::Task<bool> writeSecret(QString key, QString secret) = 0;
    // True when the secret is gone (or was never there).
    virtual QCoro::Task<bool> deleteSecret(QString key) = 0;
};
