#include "engine/app_library.h"

#include <QDir>

#include <vector>

QString AppLibrary::libraryFileName() {
#ifdef _WIN32
    return QStringLiteral("app.dll");
#else
    return QStringLiteral("libapp.so");
#endif
}

bool AppLibrary::load(const QString& dataDir, QString* error) {
    _library.setFileName(QDir(dataDir).filePath(libraryFileName()));
    if (!_library.load()) {
        *error = _library.errorString();
        return false;
    }
    _entry = reinterpret_cast<EntryPoint>(_library.resolve(entryPointName));
    if (_entry == nullptr) {
        *error = _library.errorString();
        return false;
    }
    return true;
}

int AppLibrary::run(QWidget* window, const QStringList& arguments) {
    std::vector<QByteArray> utf8;
    utf8.reserve(arguments.size());
    for (const QString& a : arguments) {
        utf8.push_back(a.toUtf8());
    }
    std::vector<const char*> argv;
    for (const QByteArray& a : utf8) {
        argv.push_back(a.constData());
    }
    argv.push_back(nullptr);
    return _entry(window, static_cast<int>(utf8.size()), argv.data());
}
