#pragma once

#include "common/utils/media/file_dialogs.h"

// QFileDialog's dialogs, opened window-modal with open() and awaited. The application registers them
// as the FileDialogs at start-up.
class DesktopFileDialogs : public FileDialogs {
public:
    QCoro::Task<QStringList> getOpenFileNames(QString caption, QString filter, bool multiple) override;
    QCoro::Task<QString> getSaveFileName(QString caption, QString suggestedPath, QString filter) override;
};
