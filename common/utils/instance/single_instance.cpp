#include "common/utils/instance/single_instance.h"

#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/pending_wait.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>


namespace {

const QByteArray kRaiseRequest = "raise\n";
const QByteArray kRaiseAnswer = "ok\n";
// A request is a few bytes; a connection sending more is not one of ours.
constexpr qint64 kMaxRequestBytes = 64;

QString canonicalFolder(const QString& folder) {
    const QFileInfo info(folder);
    return info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
}

QHash<QString, std::shared_ptr<SingleInstance>>& claims() {
    static QHash<QString, std::shared_ptr<SingleInstance>> held;
    return held;
}

// The lock and the server go while Qt is still there.
void releaseClaimsAtExit() {
    claims().clear();
}

}  // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent), _folder(canonicalFolder(folder)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::isLocked() const {
    return _lock && _lock->isLocked();
}

SingleInstance::Lock SingleInstance::tryLock() {
    if (isLocked()) {
        return Lock::taken;
    }
    QDir().mkpath(_folder);
    _folder = canonicalFolder(_folder);
    _lock = std::make_unique<QLockFile>(QDir(_folder).filePath(QString::fromLatin1(kLockFileName)));
    // The lock is held for the whole run, however long: only a holder that is no longer running makes
    // it stale.
    _lock->setStaleLockTime(0);
    if (_lock->tryLock(0)) {
        _listen();
        return Lock::taken;
    }
    const QLockFile::LockError error = _lock->error();
    _lock.reset();
    if (error == QLockFile::LockFailedError) {
        return Lock::heldElsewhere;
    }
    Log::e(QStringLiteral("instance: no lock file can be made in %1 (error %2); this copy runs without one")
               .arg(_folder)
               .arg(static_cast<int>(error)));
    return Lock::unavailable;
}

QString SingleInstance::serverName(const QString& folder) {
    const QByteArray hash =
        QCryptographicHash::hash(canonicalFolder(folder).toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    const QString name = QStringLiteral("quillbook-") + QString::fromLatin1(hash);
#ifdef Q_OS_WIN
    return name;
#else
    // The user's own runtime folder: other users can neither take the name nor send requests.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? name : QDir(runtime).filePath(name + QStringLiteral(".sock"));
#endif
}

void SingleInstance::_listen() {
    _server = new QLocalServer(this);
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(_server, &QLocalServer::newConnection, this, &SingleInstance::_onConnection);
    const QString name = serverName(_folder);
    // Whoever listened here before has gone: the lock would still be held otherwise.
    QLocalServer::removeServer(name);
    if (!_server->listen(name)) {
        Log::w(QStringLiteral("instance: cannot listen on %1 (%2); a later copy cannot bring this one to the front")
                   .arg(name, _server->errorString()));
    }
}

void SingleInstance::_onConnection() {
    while (QLocalSocket* socket = _server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() > kMaxRequestBytes) {
                socket->abort();
                return;
            }
            if (!socket->canReadLine()) {
                return;
            }
            const QByteArray line = socket->readLine(kMaxRequestBytes);
            if (line != kRaiseRequest) {
                socket->abort();
                return;
            }
            socket->write(kRaiseAnswer);
            socket->flush();
            socket->disconnectFromServer();
            Log::d(QStringLiteral("instance: another copy was started on this data folder; coming to the front"));
            Q_EMIT raiseRequested();
        });
    }
}

QCoro::Task<bool> SingleInstance::askToRaise() {
    // Declared before the socket, which its handlers may still reach while it goes.
    bool answered = false;
    bool finished = false;
    QByteArray reply;
    // The socket goes with this call however it ends (the wait resumes from the event loop, never
    // inside the socket's own signals); the timer is its child.
    const std::unique_ptr<QLocalSocket> owned = std::make_unique<QLocalSocket>();
    QLocalSocket* const socket = owned.get();
    ClockTimer* timer = Clock::instance().createTimer(socket);
    timer->setSingleShot(true);
    const auto finish = [&finished, timer] {
        finished = true;
        timer->stop();
        Q_EMIT timer->timeout();
    };
    connect(socket, &QLocalSocket::connected, socket, [socket] { socket->write(kRaiseRequest); });
    connect(socket, &QLocalSocket::readyRead, socket, [&reply, &answered, socket, finish] {
        reply += socket->read(kMaxRequestBytes);
        if (reply.startsWith(kRaiseAnswer)) {
            answered = true;
            finish();
        }
    });
    connect(socket, &QLocalSocket::errorOccurred, socket, finish);
    timer->start(kAnswerTimeoutMs);
    socket->connectToServer(serverName(_folder));
    if (!finished) {
        co_await untilSignal(timer, &ClockTimer::timeout);
    }
    // The handlers refer to this coroutine's locals.
    socket->disconnect();
    co_return answered;
}

std::shared_ptr<SingleInstance> SingleInstance::claim(const QString& folder) {
    auto& held = claims();
    const QString key = canonicalFolder(folder);
    if (auto existing = held.value(key)) {
        return existing;
    }
    auto instance = std::make_shared<SingleInstance>(folder);
    if (instance->tryLock() == Lock::heldElsewhere) {
        return nullptr;
    }
    static bool exitHookInstalled = false;
    if (!exitHookInstalled) {
        exitHookInstalled = true;
        qAddPostRoutine(releaseClaimsAtExit);
    }
    held.insert(key, instance);
    held.insert(instance->folder(), instance);
    return instance;
}
