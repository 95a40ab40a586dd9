#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

// What kind of files the selection dialog offers.
enum class PickFileKind { image, media, custom };

struct FileSelectRequest {
    QString title;
    PickFileKind kind = PickFileKind::image;
    // Extensions without the dot; only for the custom kind.
    QStringList extensions;
    bool multiple = false;
};

// The platform's file selection dialog, awaited without a nested event loop: the one registered in
// the ServiceRegistry (tests answer it), else the desktop's window-modal dialog.
class FileSelectDialog {
public:
    virtual ~FileSelectDialog() = default;

    static FileSelectDialog& current();

    // The chosen files' full paths in the dialog's order; empty when cancelled. Throws on failure.
    virtual QCoro::Task<QStringList> selectFiles(FileSelectRequest request) = 0;

    // The dialog's name filter for a request ("Images (*.jpg ...)").
    static QString nameFilter(const FileSelectRequest& request);
};

// QFileDialog opened window-modal over the active window and awaited until it finishes.
class DesktopFileSelectDialog : public FileSelectDialog {
public:
    QCoro::Task<QStringList> selectFiles(FileSelectRequest request) override;
};
