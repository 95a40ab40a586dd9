#include "common/utils/media_backend/media_backend.h"

#include "common/utils/logger/log.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

#include <dlfcn.h>

#include <memory>

namespace media_backend {

namespace {

// The folder of the shared object (or program) this code was linked into.
QString ownFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ownFolder), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

const Api* load() {
    QStringList folders;
    if (const QString own = ownFolder(); !own.isEmpty()) {
        folders << own;
    }
#ifdef QB_MEDIA_PLUGIN_BUILD_DIR
    folders << QStringLiteral(QB_MEDIA_PLUGIN_BUILD_DIR);
#endif
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(kLibraryName));
        auto library = std::make_unique<QLibrary>(path);
        using Entry = const Api* (*)();
        auto entry = reinterpret_cast<Entry>(library->resolve(kEntryPoint));
        if (entry == nullptr) {
            Log::d(QStringLiteral("media: no plugin at %1 (%2)").arg(path, library->errorString()));
            continue;
        }
        const Api* table = entry();
        if (table == nullptr || table->version != kApiVersion) {
            Log::w(QStringLiteral("media: the plugin at %1 is of another version").arg(path));
            return nullptr;
        }
        // Never unloaded (players and recordings may outlive any owner of the library): its
        // QLibrary is kept for the life of the process.
        [[maybe_unused]] static QLibrary* kept = nullptr;
        kept = library.release();
        return table;
    }
    Log::w(QStringLiteral("media: the media plugin is missing: no video playback or recording"));
    return nullptr;
}

}  // namespace

const Api* api() {
    static const Api* const table = load();
    return table;
}

}  // namespace media_backend
