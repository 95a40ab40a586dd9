#pragma once

#include "common/utils/media/upload_file_part.h"

#include <QList>
#include <QString>

#include <optional>

class QHttpMultiPart;
class QObject;

// A multipart form whose fields keep their order, so the client can sign its text fields as sent.
class FormData {
public:
    struct Field {
        QString name;
        QString value;                      // text fields
        std::optional<UploadFilePart> file;  // file parts
        bool isFile() const { return file.has_value(); }
    };

    void addField(const QString& name, const QString& value);
    void addFile(const QString& name, UploadFilePart file);

    const QList<Field>& fields() const { return _fields; }
    bool isEmpty() const { return _fields.isEmpty(); }

    // A new multipart body with the fields in order (one per send: a sent body is consumed).
    QHttpMultiPart* toMultiPart(QObject* parent) const;

private:
    QList<Field> _fields;
};
