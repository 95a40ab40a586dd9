#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class SelectedFile;

// The open and save dialogs: the FileDialogs registered in the ServiceRegistry (tests answer them
// without a window), else the desktop's.
// Everything the user picks here becomes readable for the rest of the run; every folder the user
// saves into becomes a place where pictures may later be saved without asking.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // The paths the user picked; empty when cancelled.
    virtual QStringList getOpenFileNames(const QString& caption, const QString& filter, bool multiple) = 0;
    // The path the user chose, starting from `suggestedPath`; empty when cancelled.
    virtual QString getSaveFileName(const QString& caption, const QString& suggestedPath, const QString& filter) = 0;

    static FileDialogs& instance();

    // Lets the user pick files; each comes back as a selected file holding the picker's handle.
    static QList<SelectedFile> pickFiles(const QString& filter, bool multiple = false);
    // Asks where to save a file, proposing `suggestedName` (cleaned of characters file systems
    // reject) in the folder last chosen in these dialogs or the export folder.
    static QString chooseSavePath(const QString& suggestedName, const QString& filter);

private:
    QString _lastFolder;
};

// QFileDialog's native dialogs.
class DesktopFileDialogs : public FileDialogs {
public:
    QStringList getOpenFileNames(const QString& caption, const QString& filter, bool multiple) override;
    QString getSaveFileName(const QString& caption, const QString& suggestedPath, const QString& filter) override;
};
