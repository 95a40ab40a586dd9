#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

// The folders the application writes files to.
class PathUtils {
public:
    // The user's documents folder (the HTTP client keeps its cookie store there).
    static QCoro::Task<QString> getDocumentsDirPath();
    // The application's own cache folder in the user's profile (made when missing). Temporary files
    // go here rather than into the temp folder shared with every other user and program.
    static QCoro::Task<QString> getCacheDirPath();
    // A new, empty file in the cache folder, created exclusively so that no two calls (not even in
    // the same millisecond) get the same path; its name is the local time (yyyyMMddHHmmssSSS), a
    // random part and `suffix` (an extension with its dot; path characters are dropped from it).
    // Throws std::runtime_error when the file cannot be created.
    static QCoro::Task<QString> getCacheFileFullPath(QString suffix);
};
