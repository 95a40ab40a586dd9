#include "common/ui/picker_file/file_select_dialog.h"

#include "common/utils/runtime/service_registry.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>

#include <qcoro/qcorosignal.h>

FileSelectDialog& FileSelectDialog::current() {
    static DesktopFileSelectDialog desktop;
    return ServiceRegistry::instance().findOr<FileSelectDialog>(desktop);
}

QString FileSelectDialog::nameFilter(const FileSelectRequest& request) {
    QStringList patterns;
    QString name;
    switch (request.kind) {
    case PickFileKind::image:
        name = QStringLiteral("Images");
        for (const char* ext : {"bmp", "gif", "jpeg", "jpg", "png", "webp"}) {
            patterns << QStringLiteral("*.") + QLatin1String(ext);
        }
        break;
    case PickFileKind::media:
        name = QStringLiteral("Media");
        for (const char* ext : {"bmp", "gif", "jpeg", "jpg", "png", "webp", "avi", "flv", "mkv", "mov", "mp4", "mpeg",
                                "webm", "wmv"}) {
            patterns << QStringLiteral("*.") + QLatin1String(ext);
        }
        break;
    case PickFileKind::custom:
        name = QStringLiteral("Files");
        for (const QString& ext : request.extensions) {
            patterns << QStringLiteral("*.") + ext;
        }
        break;
    }
    return patterns.isEmpty() ? QString() : QStringLiteral("%1 (%2)").arg(name, patterns.join(QLatin1Char(' ')));
}

QCoro::Task<QStringList> DesktopFileSelectDialog::selectFiles(FileSelectRequest request) {
    QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow(), request.title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    const QString filter = nameFilter(request);
    if (!filter.isEmpty()) {
        dialog->setNameFilter(filter);
    }
    // open(), not exec(): the event loop keeps running while the user chooses.
    dialog->open();
    const int outcome = co_await qCoro(dialog.data(), &QFileDialog::finished);
    if (dialog == nullptr || outcome != QDialog::Accepted) {
        co_return QStringList();
    }
    co_return dialog->selectedFiles();
}
