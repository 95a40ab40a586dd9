#include "common/utils/media/file_dialogs.h"

#include "common/utils/media/local_file_access.h"
#include "common/utils/media/picked_file.h"
#include "common/utils/media/selected_file.h"
#include "common/utils/files/file_util.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/service_registry.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Until the widget kit registers its dialogs, and in tests that register none, every dialog is
// cancelled at once.
class NoFileDialogs : public FileDialogs {
public:
    QCoro::Task<QStringList> getOpenFileNames(QString, QString, bool) override {
        Log::w(QStringLiteral("FileDialogs: no dialogs registered; nothing picked"));
        co_return QStringList();
    }
    QCoro::Task<QString> getSaveFileName(QString, QString, QString) override {
        Log::w(QStringLiteral("FileDialogs: no dialogs registered; nothing saved"));
        co_return QString();
    }
};

std::shared_ptr<FileDialogs> noFileDialogs() {
    static const std::shared_ptr<FileDialogs> none = std::make_shared<NoFileDialogs>();
    return none;
}

}  // namespace

// Looks in the registry on every call, so dialogs registered later are picked up by the next
// request.
std::shared_ptr<FileDialogs> FileDialogs::_current() {
    std::shared_ptr<FileDialogs> registered = ServiceRegistry::instance().findShared<FileDialogs>();
    return registered ? registered : noFileDialogs();
}

// The reference does not keep the dialogs alive; code that waits on them should hold the shared
// pointer, as the two coroutines below do.
FileDialogs& FileDialogs::instance() {
    return *_current();
}

// The parameters are taken by value so that the coroutine owns them while it is suspended. A
// cancelled dialog gives no paths and therefore an empty list.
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

QString FileDialogs::userFolder(QStandardPaths::StandardLocation kind) {
    const QString folder = QStandardPaths::writableLocation(kind);
    // A fresh home has no Pictures or Documents yet; the dialog does not make one unasked.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

QCoro::Task<QString> FileDialogs::chooseSavePath(QString suggestedName, QString filter,
                                                 QStandardPaths::StandardLocation kind) {
    const std::shared_ptr<FileDialogs> dialogs = _current();
    QString folder = dialogs->_lastFolder;
    // The remembered folder may have been deleted or unmounted since the last save, so it is
    // checked each time.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = userFolder(kind);
    }
    // Keeps only the last part of the suggestion, so "a/b/c.png" proposes "c.png" and cannot lead
    // the dialog out of the chosen folder.
    const QString name = FileUtil::discardNameBadChars(QFileInfo(suggestedName).fileName());
    const QString suggestedPath = QDir(folder).filePath(name);
    const QString caption;
    const QString path = co_await dialogs->getSaveFileName(caption, suggestedPath, filter);
    // Cancelling returns before anything is remembered, so the previous folder stays in place.
    if (path.isEmpty()) {
        co_return QString();
    }
    // Stored on the same object that showed the dialog, even if another was registered during the
    // wait. Picking files to open does not change it.
    dialogs->_lastFolder = QFileInfo(path).absolutePath();
    LocalFileAccess::rememberChosenFolder(dialogs->_lastFolder);
    co_return path;
}
