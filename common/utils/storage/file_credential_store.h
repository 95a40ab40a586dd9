#pragma once

#include "common/utils/storage/credential_store.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// Secrets in one small JSON file of the data folder that only its owner may read or write (0600),
// for machines where no credential store answers. Replaced whole and atomically on every change.
class FileCredentialStore : public CredentialStore {
public:
    static constexpr const char* kFileName = "credentials.json";

    explicit FileCredentialStore(QString folder);

    QString filePath() const;

    QCoro::Task<ReadResult> readSecret(QString key) override;
    QCoro::Task<bool> writeSecret(QString key, QString secret) override;
    QCoro::Task<bool> deleteSecret(QString key) override;

private:
    // The file's entries: an empty object when there is no file, nothing when it cannot be read.
    std::optional<nlohmann::ordered_json> _load() const;
    bool _save(const nlohmann::ordered_json& entries) const;

    QString _folder;
};
