/*
 * Works out extensions and cleaned file names from text alone, without touching the disk.
 * parseExtName and safeFileStem build on the two simpler methods, getExtName and
 * discardNameBadChars.
 */
#include "common/utils/files/file_util.h"

#include "common/utils/platform_import/platform_import_util.h"

QString FileUtil::getExtName(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // -1 means no dot and 0 a leading one, so ".profile" has no extension while "a.tar.GZ" gives
    // "gz".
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

QString FileUtil::safeFileStem(const QString& name, qsizetype maxLength) {
    QString out;
    const QString kept = discardNameBadChars(name);
    out.reserve(kept.size());
    bool blank = false;
    for (const QChar c : kept) {
        const char16_t u = c.unicode();
        // Tested before the control characters, since a tab is both: the other order would drop it
        // and join the words around it.
        if (c.isSpace()) {  // tabs and line breaks too
            blank = true;
            continue;
        }
        if (u < 0x20 || u == 0x7F) {
            continue;
        }
        // The blank is written only once a kept character follows, so runs collapse and outer
        // white space vanishes: " a \t b " gives "a b".
        if (blank && !out.isEmpty()) {
            out += QLatin1Char(' ');
        }
        blank = false;
        out += c;
    }
    const auto trimEnds = [](QString& text) {
        qsizetype from = 0;
        qsizetype to = text.size();
        while (from < to && (text[from] == QLatin1Char('.') || text[from] == QLatin1Char(' '))) {
            ++from;
        }
        while (to > from && (text[to - 1] == QLatin1Char('.') || text[to - 1] == QLatin1Char(' '))) {
            --to;
        }
        text = text.mid(from, to - from);
    };
    trimEnds(out);
    if (out.size() > maxLength) {
        qsizetype cut = maxLength;
        // A high surrogate in the last kept place has its other half beyond the cut, so the whole
        // pair goes.
        if (cut > 0 && out[cut - 1].isHighSurrogate()) {
            --cut;
        }
        out.truncate(cut);
        // The cut can leave a new blank or dot at the end: with maxLength 3, "ab cd" is cut to "ab
        // " and trimmed to "ab".
        trimEnds(out);
    }
    return out.isEmpty() ? QStringLiteral("export") : out;
}
