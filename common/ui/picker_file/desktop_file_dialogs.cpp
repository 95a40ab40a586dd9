#include "common/ui/picker_file/desktop_file_dialogs.h"

#include "common/utils/runtime/pending_wait.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace {

// Opens `dialog` without a nested event loop and waits for it to close; the chosen paths, or nothing
// when it was cancelled or went away. The dialog is let go here, after the wait: deleted on close, it
// could be gone before the wait resumes.
QCoro::Task<QStringList> awaitFileDialog(QPointer<QFileDialog> dialog) {
    const QPointer<QWidget> owner = dialog->parentWidget() != nullptr ? dialog->parentWidget()->window() : nullptr;
    dialog->open();
    const int outcome = co_await untilSignal(dialog.data(), &QFileDialog::finished);
    // The keys go back to the window that opened the dialog: without a window manager nothing
    // activates it, and they would stay on the screen's root until a click.
    if (owner != nullptr && owner->isVisible() &&
        (QApplication::activeWindow() == nullptr || QApplication::activeWindow() == dialog.data())) {
        owner->activateWindow();
    }
    if (dialog == nullptr) {
        co_return QStringList();
    }
    const QStringList chosen = outcome == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    dialog->deleteLater();
    co_return chosen;
}

}  // namespace

QCoro::Task<QStringList> DesktopFileDialogs::getOpenFileNames(QString caption, QString filter, bool multiple) {
    // What the application opens is a picture or a video: the user's pictures first, then the
    // folder picked from last (never the process's working folder).
    static QString lastOpenFolder;
    const QString folder = !lastOpenFolder.isEmpty() && QFileInfo(lastOpenFolder).isDir()
                               ? lastOpenFolder
                               : FileDialogs::userFolder(QStandardPaths::PicturesLocation);
    QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow(), caption, folder, filter);
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList chosen = co_await awaitFileDialog(std::move(dialog));
    if (!chosen.isEmpty()) {
        lastOpenFolder = QFileInfo(chosen.first()).absolutePath();
    }
    co_return chosen;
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
