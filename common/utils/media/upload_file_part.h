#pragma once

#include <QByteArray>
#include <QString>

// One file of a multipart upload.
struct UploadFilePart {
    QString fileName;
    QByteArray bytes;
    QString contentType;
};
