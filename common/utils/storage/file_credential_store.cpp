/*
 * Keeps secrets as string entries of one JSON object. Each call loads the whole file anew, so no
 * contents are held between calls, and a change rewrites the file through `_save`. `_load` tells
 * an unreadable file (nothing) from a missing or malformed one (an empty object): changes are
 * refused in the first case and start from no entries in the second.
 */
#include "common/utils/storage/file_credential_store.h"

#include "common/utils/logger/log.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

using Json = nlohmann::ordered_json;

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

}  // namespace

FileCredentialStore::FileCredentialStore(QString folder) : _folder(std::move(folder)) {}

QString FileCredentialStore::filePath() const {
    return QDir(_folder).filePath(QString::fromLatin1(kFileName));
}

std::optional<Json> FileCredentialStore::_load() const {
    QFile file(filePath());
    if (!file.exists()) {
        return Json::object();
    }
    // Someone widened the permissions: narrow them again before reading.
    if ((file.permissions() & ~(kOwnerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0) {
        // Qt reports the current user's access in the User bits as well, so the test lets those
        // pass. A file with mode 0644 has the group and other read bits left over and goes back to
        // 0600.
        file.setPermissions(kOwnerOnly);
    }
    if (!file.open(QIODevice::ReadOnly)) {
        Log::e(QStringLiteral("credential file %1 cannot be read: %2").arg(filePath(), file.errorString()));
        // Kept apart from an empty object so that a write does not replace entries it could not
        // see.
        return std::nullopt;
    }
    const QByteArray text = file.readAll();
    // With exceptions switched off, malformed text gives a discarded value, which the next test
    // catches.
    Json entries = Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    if (entries.is_discarded() || !entries.is_object()) {
        Log::e(QStringLiteral("credential file %1 is not readable JSON; it counts as empty").arg(filePath()));
        return Json::object();
    }
    return entries;
}

bool FileCredentialStore::_save(const Json& entries) const {
    QDir().mkpath(_folder);
    const QString path = filePath();
    // The replacement file takes the permissions of the file it replaces, so the file exists owner-only
    // before a byte of a secret is written anywhere.
    if (!QFile::exists(path)) {
        QFile seed(path);
        // NewOnly makes the open fail if the file has appeared since the check, rather than
        // truncating it.
        if (!seed.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly)) {
            Log::e(QStringLiteral("credential file %1 cannot be made: %2").arg(path, seed.errorString()));
            return false;
        }
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnly)) {
        Log::e(QStringLiteral("credential file %1 cannot be written: %2").arg(path, file.errorString()));
        file.cancelWriting();
        return false;
    }
    const std::string text = entries.dump();
    // The result of the write need not be tested: QSaveFile remembers a write error, and `commit`
    // then fails and leaves the old file in place.
    file.write(text.data(), static_cast<qint64>(text.size()));
    if (!file.commit()) {
        Log::e(QStringLiteral("credential file %1 cannot be written: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

QCoro::Task<CredentialStore::ReadResult> FileCredentialStore::readSecret(QString key) {
    const auto entries = _load();
    if (!entries) {
        co_return ReadResult{Status::unavailable, {}};
    }
    const auto it = entries->find(key.toStdString());
    // An entry that is not a string counts as missing, since converting it would throw.
    if (it == entries->end() || !it->is_string()) {
        co_return ReadResult{Status::notFound, {}};
    }
    co_return ReadResult{Status::found, QString::fromStdString(it->get<std::string>())};
}

QCoro::Task<bool> FileCredentialStore::writeSecret(QString key, QString secret) {
    auto entries = _load();
    if (!entries) {
        co_return false;
    }
    (*entries)[key.toStdString()] = secret.toStdString();
    co_return _save(*entries);
}

QCoro::Task<bool> FileCredentialStore::deleteSecret(QString key) {
    if (!QFile::exists(filePath())) {
        co_return true;
    }
    auto entries = _load();
    if (!entries) {
        co_return false;
    }
    if (entries->erase(key.toStdString()) == 0) {
        // The key was not there, so the file need not be rewritten.
        co_return true;
    }
    // Removing the last secret removes the file too, instead of leaving an empty object behind.
    if (entries->empty()) {
        co_return QFile::remove(filePath());
    }
    co_return _save(*entries);
}
