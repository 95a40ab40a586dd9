#include "common/utils/files/file_util.h"

#include "common/utils/platform_import/platform_import_util.h"

QString FileUtil::getExtName(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) {
        return {};
    }
    return path.mid(dot + 1).toLower();
}

QString FileUtil::parseExtName(const QString& path, const QString& name) {
    QString ext;
    if (const auto uri = PlatformImportUtil::parseUri(path)) {
        ext = getExtName(uri->path());
    }
    return ext.isEmpty() ? getExtName(name) : ext;
}

QString FileUtil::discardNameBadChars(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        switch (c.unicode()) {
            case u'/':
            case u'\\':
            case u'\'':
            case u'"':
            case u'<':
            case u'>':
            case u'?':
            case u'*':
            case u'|':
            case u':':
                break;
            default:
                out += c;
        }
    }
    return out;
}
