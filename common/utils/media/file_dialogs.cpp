#include "common/utils/media/file_dialogs.h"

#include "common/utils/media/local_file_access.h"
#include "common/utils/media/picked_file.h"
#include "common/utils/media/selected_file.h"
#include "common/utils/files/file_util.h"
#include "common/utils/runtime/service_registry.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

FileDialogs& FileDialogs::instance() {
    static DesktopFileDialogs desktop;
    return ServiceRegistry::instance().findOr<FileDialogs>(desktop);
}

QList<SelectedFile> FileDialogs::pickFiles(const QString& filter, bool multiple) {
    QList<SelectedFile> out;
    for (const QString& path : instance().getOpenFileNames(QString(), filter, multiple)) {
        if (path.isEmpty()) {
            continue;
        }
        LocalFileAccess::grantRead(path);
        std::shared_ptr<PickedFile> handle(new PickedFile(path));
        out.append(SelectedFile(handle->name(), {.fullPath = path, .pickedFile = handle}));
    }
    return out;
}

QString FileDialogs::chooseSavePath(const QString& suggestedName, const QString& filter) {
    FileDialogs& dialogs = instance();
    const QString folder = dialogs._lastFolder.isEmpty() ? LocalFileAccess::exportFolder() : dialogs._lastFolder;
    QDir().mkpath(folder);
    const QString name = FileUtil::discardNameBadChars(QFileInfo(suggestedName).fileName());
    const QString path = dialogs.getSaveFileName(QString(), QDir(folder).filePath(name), filter);
    if (path.isEmpty()) {
        return {};
    }
    dialogs._lastFolder = QFileInfo(path).absolutePath();
    LocalFileAccess::rememberChosenFolder(dialogs._lastFolder);
    return path;
}

QStringList DesktopFileDialogs::getOpenFileNames(const QString& caption, const QString& filter, bool multiple) {
    QWidget* parent = QApplication::activeWindow();
    if (multiple) {
        return QFileDialog::getOpenFileNames(parent, caption, QString(), filter);
    }
    const QString path = QFileDialog::getOpenFileName(parent, caption, QString(), filter);
    return path.isEmpty() ? QStringList() : QStringList{path};
}

QString DesktopFileDialogs::getSaveFileName(const QString& caption, const QString& suggestedPath,
                                            const QString& filter) {
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, suggestedPath, filter);
}
