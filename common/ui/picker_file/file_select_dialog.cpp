/*
 * Chooses which file selection dialog answers and turns a request into the filter text that dialog
 * shows. The desktop one passes on the title, the filter and the multiple flag, awaits the answer
 * and hands it back unchanged; an exception thrown there passes through to the caller.
 */
#include "common/ui/picker_file/file_select_dialog.h"

#include "common/ui/picker_file/desktop_file_dialogs.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/runtime/service_registry.h"

FileSelectDialog& FileSelectDialog::current() {
    static DesktopFileSelectDialog desktop;
    // A registered dialog wins. The fallback is static, so the reference to it stays valid after
    // the return.
    return ServiceRegistry::instance().findOr<FileSelectDialog>(desktop);
}

QString FileSelectDialog::nameFilter(const FileSelectRequest& request) {
    QStringList patterns;
    QString name;
    switch (request.kind) {
    case PickFileKind::image:
        name = KitText::fileKindImages.text();
        for (const char* ext : {"bmp", "gif", "jpeg", "jpg", "png", "webp"}) {
            patterns << QStringLiteral("*.") + QLatin1String(ext);
        }
        break;
    case PickFileKind::media:
        name = KitText::fileKindMedia.text();
        for (const char* ext : {"bmp", "gif", "jpeg", "jpg", "png", "webp", "avi", "flv", "mkv", "mov", "mp4", "mpeg",
                                "webm", "wmv"}) {
            patterns << QStringLiteral("*.") + QLatin1String(ext);
        }
        break;
    case PickFileKind::custom:
        name = KitText::fileKindFiles.text();
        for (const QString& ext : request.extensions) {
            patterns << QStringLiteral("*.") + ext;
        }
        break;
    }
    // Custom extensions png and pdf give "name (*.png *.pdf)"; a custom request without extensions
    // gives an empty string, not a name with empty brackets.
    return patterns.isEmpty() ? QString() : QStringLiteral("%1 (%2)").arg(name, patterns.join(QLatin1Char(' ')));
}

QCoro::Task<QStringList> DesktopFileSelectDialog::selectFiles(FileSelectRequest request) {
    // The media area's desktop dialog: opened with open() and awaited, no nested event loop.
    static DesktopFileDialogs desktop;
    const QString filter = nameFilter(request);
    co_return co_await desktop.getOpenFileNames(request.title, filter, request.multiple);
}
