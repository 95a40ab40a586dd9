/*
 * Turns the platform keychain's job objects into awaitable calls. Each method makes one job for
 * the service name, sets its key, lets `answerOf` start it and wait for its end, and then
 * translates the job's error into a status or a bool. A running event loop is needed, because jobs
 * are started through a queued call.
 */
#include "common/utils/storage/keychain_credential_store.h"

#include "common/utils/logger/log.h"
#include "common/utils/runtime/pending_wait.h"

#include <QCoreApplication>

#include <qt6keychain/keychain.h>

#include <memory>

namespace {

struct JobDeleter {
    // Deletion is left to the event loop, so a job still emitting its signal is not destroyed in
    // the middle of it.
    void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};
using JobHandle = std::unique_ptr<QKeychain::Job, JobDeleter>;

// Runs `job` and waits for its answer. It starts from the event loop, after this coroutine listens.
QCoro::Task<void> answerOf(QKeychain::Job* job) {
    // A job normally deletes itself after finishing. Here its error and text are read after the
    // wait, and the handle does the deleting.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QMetaObject::invokeMethod(job, &QKeychain::Job::start, Qt::QueuedConnection);
    co_await untilSignal(job, &QKeychain::Job::finished);
}

// The job's error is the absence of a usable store (as opposed to a refused or missing entry).
bool storeUnavailable(const QKeychain::Job& job) {
    switch (job.error()) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
        return true;
    default:
        return false;
    }
}

}  // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service) : _service(std::move(service)) {
    if (_service.isEmpty()) {
        // The application name is read once, here, so it must be set before the store is
        // constructed.
        _service = QCoreApplication::applicationName();
    }
}

QCoro::Task<CredentialStore::ReadResult> KeychainCredentialStore::readSecret(QString key) {
    auto* read = new QKeychain::ReadPasswordJob(_service);
    JobHandle job(read);
    read->setKey(key);
    co_await answerOf(read);
    if (read->error() == QKeychain::NoError) {
        co_return ReadResult{Status::found, read->textData()};
    }
    if (read->error() == QKeychain::EntryNotFound) {
        co_return ReadResult{Status::notFound, {}};
    }
    Log::w(QStringLiteral("credential store: read refused: %1").arg(read->errorString()));
    // A refusal such as denied access reads as not found: `FallbackCredentialStore` then looks in
    // its file for this call but goes on using the store.
    co_return ReadResult{storeUnavailable(*read) ? Status::unavailable : Status::notFound, {}};
}

QCoro::Task<bool> KeychainCredentialStore::writeSecret(QString key, QString secret) {
    auto* write = new QKeychain::WritePasswordJob(_service);
    JobHandle job(write);
    write->setKey(key);
    write->setTextData(secret);
    co_await answerOf(write);
    const bool ok = write->error() == QKeychain::NoError;
    if (!ok) {
        Log::w(QStringLiteral("credential store: write refused: %1").arg(write->errorString()));
    }
    co_return ok;
}

QCoro::Task<bool> KeychainCredentialStore::deleteSecret(QString key) {
    auto* erase = new QKeychain::DeletePasswordJob(_service);
    JobHandle job(erase);
    erase->setKey(key);
    co_await answerOf(erase);
    // An entry that was already missing meets the caller's wish as well as a deleted one.
    const bool ok = erase->error() == QKeychain::NoError || erase->error() == QKeychain::EntryNotFound;
    if (!ok) {
        Log::w(QStringLiteral("credential store: delete refused: %1").arg(erase->errorString()));
    }
    co_return ok;
}
