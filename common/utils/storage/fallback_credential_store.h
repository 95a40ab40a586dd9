#pragma once

#include "common/utils/storage/credential_store.h"
#include "common/utils/storage/file_credential_store.h"

#include <memory>

// Where the sign-in token lives: the operating system's credential store when it answers within
// `kAnswerTimeoutMs` of the clock, else an owner-only file of the data folder (one warning in the
// log). A store that did not answer is not asked again in this run, so start-up waits on it at most
// once. A token left in the file by such a run is still found, and leaves the file once the store
// holds it.
class FallbackCredentialStore : public CredentialStore {
public:
    static constexpr int kAnswerTimeoutMs = 1000;

    FallbackCredentialStore(std::shared_ptr<CredentialStore> store, std::shared_ptr<FileCredentialStore> file);

    QCoro::Task<ReadResult> readSecret(QString key) override;
    QCoro::Task<bool> writeSecret(QString key, QString secret) override;
    QCoro::Task<bool> deleteSecret(QString key) override;

    // Whether the credential store failed to answer in this run.
    bool storeGaveUp() const { return _storeGaveUp; }

private:
    void _giveUpOnStore(const QString& why);

    std::shared_ptr<CredentialStore> _store;
    std::shared_ptr<FileCredentialStore> _file;
    bool _storeGaveUp = false;
};
