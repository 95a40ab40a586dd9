#pragma once

#include "common/utils/storage/credential_store.h"

#include <QString>

// The credential store of the platform through QtKeychain (the secret service on Linux, the
// credential manager on Windows). Never falls back to a file by itself and sets no time-out: a store
// that does not answer leaves the call pending, and `FallbackCredentialStore` decides how long to wait.
// A missing or failing backend reads as unavailable.
class KeychainCredentialStore : public CredentialStore {
public:
    // `service` names the application's entries; its name when empty.
    explicit KeychainCredentialStore(QString service = {});

    QCoro::Task<ReadResult> readSecret(QString key) override;
    QCoro::Task<bool> writeSecret(QString key, QString secret) override;
    QCoro::Task<bool> deleteSecret(QString key) override;

private:
    QString _service;
};
