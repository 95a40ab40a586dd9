#include "common/utils/storage/keychain_credential_store.h"

#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"

#include <QCoreApplication>

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

namespace {

// Starts `job` and waits for its answer, at most the store's time-out. Gives whether it answered; a
// job that did not answer deletes itself when it finally does.
QCoro::Task<bool> answered(QKeychain::Job* job) {
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    ClockTimer* relay = Clock::instance().createTimer();
    relay->setSingleShot(true);
    auto done = std::make_shared<bool>(false);
    QObject::connect(job, &QKeychain::Job::finished, relay, [relay, done] {
        *done = true;
        relay->stop();
        Q_EMIT relay->timeout();
    });
    relay->start(KeychainCredentialStore::kAnswerTimeoutMs);
    job->start();
    co_await qCoro(relay, &ClockTimer::timeout);
    relay->deleteLater();
    if (!*done) {
        job->setAutoDelete(true);
        Log::w(QStringLiteral("credential store: no answer in time"));
    }
    co_return *done;
}

}  // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service) : _service(std::move(service)) {
    if (_service.isEmpty()) {
        _service = QCoreApplication::applicationName();
    }
}

QCoro::Task<CredentialStore::ReadResult> KeychainCredentialStore::readSecret(const QString& key) {
    auto* job = new QKeychain::ReadPasswordJob(_service);
    job->setKey(key);
    if (!co_await answered(job)) {
        co_return ReadResult{Status::unavailable, {}};
    }
    ReadResult result;
    if (job->error() == QKeychain::NoError) {
        result = {Status::found, job->textData()};
    } else if (job->error() == QKeychain::EntryNotFound) {
        result = {Status::notFound, {}};
    } else {
        Log::w(QStringLiteral("credential store: read refused: %1").arg(job->errorString()));
    }
    job->deleteLater();
    co_return result;
}

QCoro::Task<bool> KeychainCredentialStore::writeSecret(const QString& key, const QString& secret) {
    auto* job = new QKeychain::WritePasswordJob(_service);
    job->setKey(key);
    job->setTextData(secret);
    if (!co_await answered(job)) {
        co_return false;
    }
    const bool ok = job->error() == QKeychain::NoError;
    if (!ok) {
        Log::w(QStringLiteral("credential store: write refused: %1").arg(job->errorString()));
    }
    job->deleteLater();
    co_return ok;
}

QCoro::Task<bool> KeychainCredentialStore::deleteSecret(const QString& key) {
    auto* job = new QKeychain::DeletePasswordJob(_service);
    job->setKey(key);
    if (!co_await answered(job)) {
        co_return false;
    }
    const bool ok = job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
    if (!ok) {
        Log::w(QStringLiteral("credential store: delete refused: %1").arg(job->errorString()));
    }
    job->deleteLater();
    co_return ok;
}
