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
#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace {

std::shared_ptr<DesktopFileDialogs> desktopFileDialogs() {
    static const std::shared_ptr<DesktopFileDialogs> desktop = std::make_shared<DesktopFileDialogs>();
    return desktop;
}

// Opens `dialog` without a nested event loop and waits for it to close; the chosen paths, or nothing
// when it was cancelled or went away. The dialog is let go here, after the wait: deleted on close, it
// could be gone before the wait resumes.
QCoro::Task<QStringList> awaitFileDialog(QPointer<QFileDialog> dialog) {
    dialog->open();
    const int outcome = co_await qCoro(dialog.data(), &QFileDialog::finished);
    if (dialog == nullptr) {
        co_return QStringList();
    }
    const QStringList chosen = outcome == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    dialog->deleteLater();
    co_return chosen;
}

}  // namespace

std::shared_ptr<FileDialogs> FileDialogs::_current() {
    std::shared_ptr<FileDialogs> registered = ServiceRegistry::instance().findShared<FileDialogs>();
    return registered ? registered : desktopFileDialogs();
}

FileDialogs& FileDialogs::instance() {
    return *_current();
}

QCoro::Task<QList<SelectedFile>> FileDialogs::pickFiles(QString filter, bool multiple) {
    const std::shared_ptr<FileDialogs> dialogs = _current();
    const QString caption;
    const QStringList paths = co_await dialogs->getOpenFileNames(caption, filter, multiple);
    QList<SelectedFile> out;
    for (const QString& path : paths) {
        if (path.isEmpty()) {
            continue;
        }
        LocalFileAccess::grantRead(path);
        std::shared_ptr<PickedFile> handle(new PickedFile(path));
        out.append(SelectedFile(handle->name(), {.fullPath = path, .pickedFile = handle}));
    }
    co_return out;
}

QCoro::Task<QString> FileDialogs::chooseSavePath(QString suggestedName, QString filter) {
    const std::shared_ptr<FileDialogs> dialogs = _current();
    QString folder = dialogs->_lastFolder;
    if (folder.isEmpty()) {
        folder = LocalFileAccess::exportFolder();
    }
    QDir().mkpath(folder);
    const QString name = FileUtil::discardNameBadChars(QFileInfo(suggestedName).fileName());
    const QString suggestedPath = QDir(folder).filePath(name);
    const QString caption;
    const QString path = co_await dialogs->getSaveFileName(caption, suggestedPath, filter);
    if (path.isEmpty()) {
        co_return QString();
    }
    dialogs->_lastFolder = QFileInfo(path).absolutePath();
    LocalFileAccess::rememberChosenFolder(dialogs->_lastFolder);
    co_return path;
}

QCoro::Task<QStringList> DesktopFileDialogs::getOpenFileNames(QString caption, QString filter, bool multiple) {
    QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow(), caption, QString(), filter);
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    co_return co_await awaitFileDialog(std::move(dialog));
}

QCoro::Task<QString> DesktopFileDialogs::getSaveFileName(QString caption, QString suggestedPath, QString filter) {
    const QFileInfo suggested(suggestedPath);
    QPointer<QFileDialog> dialog =
        new QFileDialog(QApplication::activeWindow(), caption, suggested.absolutePath(), filter);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->selectFile(suggested.fileName());
    const QStringList chosen = co_await awaitFileDialog(std::move(dialog));
    co_return chosen.value(0);
}
