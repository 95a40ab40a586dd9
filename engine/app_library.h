#pragma once

#include <QLibrary>
#include <QString>

#include <string>
#include <vector>

class QWidget;

// The application library, loaded at run time from the host's data folder.
class AppLibrary {
public:
    static constexpr const char* entryPointName = "quillbook_app_main";

    // Loads the library file `path` and resolves its entry point; false with `error` set when either
    // fails.
    bool load(const QString& path, QString* error);
    // Calls the entry point with the main window and the UTF-8 arguments; gives its result.
    int run(QWidget* window, const std::vector<std::string>& arguments);

private:
    using EntryPoint = int (*)(QWidget*, int, const char* const*);
    QLibrary _library;
    EntryPoint _entry = nullptr;
};
