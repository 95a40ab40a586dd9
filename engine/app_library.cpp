/*
 * Loads a shared library, keeps its entry point and calls it; load must have succeeded before run.
 */
#include "engine/app_library.h"

bool AppLibrary::load(const QString& path, QString* error) {
    _library.setFileName(path);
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

int AppLibrary::run(QWidget* window, const std::vector<std::string>& arguments) {
    std::vector<const char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& a : arguments) {
        // These pointers borrow from `arguments` and are valid only while it stays unchanged.
        argv.push_back(a.c_str());
    }
    // The closing null is not counted in the length passed on.
    argv.push_back(nullptr);
    return _entry(window, static_cast<int>(arguments.size()), argv.data());
}
