#pragma once

#include "common/utils/storage/credential_store.h"

#include <QString>

// The credential store of the platform through QtKeychain (the secret service on Linux, the
// credential manager on Windows). Never falls back to a file. A store that does not answer within
// `kAnswerTimeoutMs` counts as unavailable.
class KeychainCredentialStore : public CredentialStore {
public:
    static constexpr int kAnswerTimeoutMs = 5000;

    // `service` names the application's entries; its name when empty.
    explicit KeychainCredentialStore(QString service = {});

    QCoro::Task<ReadResult> readSecret(const QString& key) override;
    QCoro::Task<bool> writeSecret(const QString& key, const QString& secret) override;
    QCoro::Task<bool> deleteSecret(const QString& key) override;

private:
    QString _service;
};
