#pragma once

#include <QString>

// File-name extensions and safe file names.
class FileUtil {
public:
    // Lower-cased text after the last "."; "" for a null path, no ".", or a "." only at the start.
    // Path separators are not considered.
    static QString getExtName(const QString& path);
    // The extension of the path read as a URI (a web address's query is ignored); when that is
    // empty, the extension of `name`.
    static QString parseExtName(const QString& path, const QString& name = {});
    // The name without any of / \ ' " < > ? * | :
    static QString discardNameBadChars(const QString& name);
    // A name stem that every common file system accepts, for a name made from ledger names and
    // other data: discardNameBadChars, without control characters, white space runs as one blank,
    // no blanks or dots at either end, at most `maxLength` characters (never half a surrogate
    // pair); "export" when nothing is left.
    static QString safeFileStem(const QString& name, qsizetype maxLength = 120);
};
