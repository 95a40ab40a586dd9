#pragma once

#include <QByteArray>
#include <QString>

// The handle of a file the user picked: its content is read only when asked for. Only the picker
// makes handles, so no path from outside text can pose as a picked file.
class PickedFile {
public:

    const QString& path() const { return _path; }
    QString name() const;
    // The whole content; empty when the file cannot be read.
    QByteArray readAll() const;

private:
    friend class FileDialogs;
    explicit PickedFile(QString path);

    QString _path;
};
