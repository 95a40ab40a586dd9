#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

// The operating system's credential store, where secrets (the sign-in token) live instead of in files.
class CredentialStore {
public:
    enum class Status { found, notFound, unavailable };
    struct ReadResult {
        Status status = Status::unavailable;
        QString secret;
    };

    virtual ~CredentialStore() = default;

    virtual QCoro::Task<ReadResult> readSecret(const QString& key) = 0;
    // True when the secret was stored; false when no credential store answered.
    virtual QCoro::Task<bool> writeSecret(const QString& key, const QString& secret) = 0;
    // True when the secret is gone (or was never there).
    virtual QCoro::Task<bool> deleteSecret(const QString& key) = 0;
};
