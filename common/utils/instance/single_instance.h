#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

class QLocalServer;
class QLockFile;

// One running copy of the application per data folder. The first copy holds a lock file in the folder
// (taken before the database opens) and listens for requests to come to the front; a later copy finds
// the lock held, asks the running one to raise its window, and stops. A copy that crashed leaves a
// lock that the next start takes over.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kLockFileName = "instance.lock";
    // How long a later copy waits for the running one to take its request.
    static constexpr int kAnswerTimeoutMs = 1000;

    enum class Lock {
        taken,          // this copy holds the folder
        heldElsewhere,  // another running copy holds it
        unavailable,    // no lock file can be made there (logged); the copy runs on without one
    };

    explicit SingleInstance(QString folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    const QString& folder() const { return _folder; }
    // Takes the folder's lock and starts taking raise requests.
    Lock tryLock();
    bool isLocked() const;
    // Asks the copy holding the folder to come to the front; true when it took the request.
    QCoro::Task<bool> askToRaise();

    // This process's hold on `folder`, taken on the first call and kept until the application object
    // goes; nullptr when another running copy holds the folder.
    static std::shared_ptr<SingleInstance> claim(const QString& folder);
    // The local socket name on which the copy holding `folder` takes requests.
    static QString serverName(const QString& folder);

Q_SIGNALS:
    // A later copy on this folder asks this one to show its window.
    void raiseRequested();

private:
    void _listen();
    void _onConnection();

    QString _folder;
    std::unique_ptr<QLockFile> _lock;
    QLocalServer* _server = nullptr;
};
