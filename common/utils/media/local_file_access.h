#pragma once

#include <QString>
#include <QStringList>

// Which local files the application may touch. Paths also arrive in server data and other outside
// text; such a text is an address, never a file to read or upload. So:
//  - a file is read from disk only when the user picked it in this run, the application wrote it
//    itself (cache files), or it lies in the application's own cache folder;
//  - a picture is saved without a dialog only inside a folder the user chose in a save dialog this
//    run or the application's export folder; absolute paths elsewhere and ".." are refused, and a
//    bare name is cleaned of the characters file systems reject.
class LocalFileAccess {
public:
    // Where pictures are saved without a dialog, when not the default: registered in the
    // ServiceRegistry.
    struct ExportFolder {
        QString path;
    };

    // The user picked the file, or the application wrote it: it may be read for the rest of the run.
    static void grantRead(const QString& path);
    static bool mayRead(const QString& path);

    // The application's own cache folder (every file below it may be read).
    static QString appCacheFolder();

    // Where pictures are saved when no dialog is shown and the name has no folder: the registered
    // ExportFolder, else "export" in the application's data folder.
    static QString exportFolder();
    // The folder of a path the user chose in a save dialog.
    static void rememberChosenFolder(const QString& folder);

    // The path to write `fileName` to without asking: a bare name goes into the export folder
    // (cleaned with discardNameBadChars); an absolute path only when it lies inside the export
    // folder or a chosen folder. The empty text when refused.
    static QString resolveSavePath(const QString& fileName);

    // Forgets grants and chosen folders (tests).
    static void reset();
};
