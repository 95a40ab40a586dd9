/*
 * Decides which local paths may be read and where a picture may be written without asking. Grants
 * and chosen folders are kept in one state for the whole process, stored as real paths, and each
 * check resolves its own path the same way before comparing, so two spellings of one file match.
 * Read checks look at the grants and the cache folder, save checks at the export folder and the
 * chosen folders.
 */
#include "common/utils/media/local_file_access.h"

#include "common/utils/files/file_util.h"
#include "common/utils/runtime/service_registry.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace {

struct State {
    QSet<QString> granted;
    QStringList chosenFolders;
};

State& state() {
    static State s;
    return s;
}

// The path with symbolic links resolved when it exists, so a link cannot lead out of a folder.
// A file that does not exist yet takes its folder's real path.
QString realPath(const QString& path) {
    const QFileInfo info(path);
    if (const QString canonical = info.canonicalFilePath(); !canonical.isEmpty()) {
        return canonical;
    }
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (!folder.isEmpty()) {
        return folder + u'/' + info.fileName();
    }
    // Neither the file nor its folder exists, so there are no links to resolve and the cleaned
    // absolute path has to do.
    return QDir::cleanPath(info.absoluteFilePath());
}

bool isInside(const QString& path, const QString& folder) {
    if (folder.isEmpty()) {
        return false;
    }
    const QString base = realPath(folder);
    // The caller passes a path already put through realPath; the folder is resolved here. The
    // added slash keeps "/data/export2/a.png" from counting as inside "/data/export", and the
    // folder itself does not count as inside.
    return path.startsWith(base + u'/') && path.size() > base.size() + 1;
}

bool hasDotDot(const QString& text) {
    // Backslashes are unified first so that "..\a.png" is caught on every platform. Whole parts
    // are compared, so a name like "a..b.png" passes.
    const QString unified = QString(text).replace(u'\\', u'/');
    return unified.split(u'/').contains(QStringLiteral(".."));
}

}  // namespace

void LocalFileAccess::grantRead(const QString& path) {
    if (!path.isEmpty()) {
        state().granted.insert(realPath(path));
    }
}

bool LocalFileAccess::mayRead(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    const QString real = realPath(path);
    return state().granted.contains(real) || isInside(real, appCacheFolder());
}

QString LocalFileAccess::appCacheFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

QString LocalFileAccess::exportFolder() {
    if (const auto* folder = ServiceRegistry::instance().find<ExportFolder>(); folder != nullptr && !folder->path.isEmpty()) {
        return folder->path;
    }
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/export");
}

void LocalFileAccess::rememberChosenFolder(const QString& folder) {
    const QString real = realPath(folder);
    if (!folder.isEmpty() && !state().chosenFolders.contains(real)) {
        state().chosenFolders.append(real);
    }
}

QString LocalFileAccess::resolveSavePath(const QString& fileName) {
    if (fileName.trimmed().isEmpty() || hasDotDot(fileName)) {
        return {};
    }
    if (QDir::isAbsolutePath(fileName) || fileName.contains(u'/') || fileName.contains(u'\\')) {
        // A relative path with a folder in it is refused: it names neither a bare file nor a
        // definite place.
        if (!QDir::isAbsolutePath(fileName)) {
            return {};
        }
        const QString real = realPath(fileName);
        if (isInside(real, exportFolder())) {
            return real;
        }
        for (const QString& folder : state().chosenFolders) {
            if (isInside(real, folder)) {
                return real;
            }
        }
        return {};
    }
    const QString name = FileUtil::discardNameBadChars(fileName).trimmed();
    if (name.isEmpty() || name == QStringLiteral(".")) {
        return {};
    }
    // The folder is created before the path is handed out, because opening a file for writing does
    // not create missing folders.
    QDir().mkpath(exportFolder());
    return QDir(exportFolder()).filePath(name);
}

void LocalFileAccess::reset() {
    state() = State();
}
