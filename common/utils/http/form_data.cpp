/*
 * Collects form fields in a list and renders them as a multipart body on request. Text and file
 * entries share one type and differ by whether the file is set. Rendering leaves the list
 * unchanged, so the same form can be rendered again for another send.
 */
#include "common/utils/http/form_data.h"

#include <QHttpMultiPart>
#include <QNetworkRequest>

namespace {

// Quotes a name for a Content-Disposition parameter; quotes and line breaks cannot end the value.
QByteArray dispositionValue(const QString& text) {
    QByteArray bytes = text.toUtf8();
    // Backslashes are doubled first; done later, the ones added before quotes would be doubled
    // too. The name a"b comes out as "a\"b".
    bytes.replace('\\', "\\\\").replace('"', "\\\"").replace('\r', ' ').replace('\n', ' ');
    return '"' + bytes + '"';
}

}  // namespace

void FormData::addField(const QString& name, const QString& value) {
    _fields.append(Field{name, value, std::nullopt});
}

void FormData::addFile(const QString& name, UploadFilePart file) {
    _fields.append(Field{name, QString(), std::move(file)});
}

QHttpMultiPart* FormData::toMultiPart(QObject* parent) const {
    // With a null parent the caller owns the body and must delete it.
    auto* multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType, parent);
    for (const Field& field : _fields) {
        QHttpPart part;
        QByteArray disposition = "form-data; name=" + dispositionValue(field.name);
        if (field.file) {
            disposition += "; filename=" + dispositionValue(field.file->fileName);
            const QString type = field.file->contentType;
            part.setHeader(QNetworkRequest::ContentTypeHeader,
                           type.isEmpty() ? QStringLiteral("application/octet-stream") : type);
            part.setBody(field.file->bytes);
        } else {
            part.setBody(field.value.toUtf8());
        }
        part.setRawHeader("Content-Disposition", disposition);
        multiPart->append(part);
    }
    return multiPart;
}
