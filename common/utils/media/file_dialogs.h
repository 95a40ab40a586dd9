#pragma once

#include <QList>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <memory>

#include <qcoro/qcorotask.h>

class SelectedFile;

// The open and save dialogs: the FileDialogs registered in the ServiceRegistry (the widget kit's
// DesktopFileDialogs in the application; tests answer them without a window), else none: every
// dialog is cancelled. Each is awaited; the event loop keeps running while the user chooses.
// Everything the user picks here becomes readable for the rest of the run; every folder the user
// saves into becomes a place where pictures may later be saved without asking.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // The paths the user picked; empty when cancelled.
    virtual QCoro::Task<QStringList> getOpenFileNames(QString caption, QString filter, bool multiple) = 0;
    // The path the user chose, starting from `suggestedPath`; empty when cancelled.
    virtual QCoro::Task<QString> getSaveFileName(QString caption, QString suggestedPath, QString filter) = 0;

    static FileDialogs& instance();

    // Lets the user pick files; each comes back as a selected file holding the picker's handle.
    static QCoro::Task<QList<SelectedFile>> pickFiles(QString filter, bool multiple = false);
    // Asks where to save a file, proposing `suggestedName` (cleaned of characters file systems
    // reject) in the folder last chosen in these dialogs, else where the user keeps such files
    // (`userFolder` of `kind`: pictures, documents).
    static QCoro::Task<QString> chooseSavePath(QString suggestedName, QString filter,
                                               QStandardPaths::StandardLocation kind);
    // The user's own folder for files of `kind` when it exists, else the home folder: never the
    // application's hidden data folder or the process's working folder.
    static QString userFolder(QStandardPaths::StandardLocation kind);

private:
    // The dialogs in use, kept alive across the wait even when a test scope ends meanwhile.
    static std::shared_ptr<FileDialogs> _current();

    QString _lastFolder;
};
