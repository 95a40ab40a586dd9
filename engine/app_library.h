#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>

class QWidget;

// The application library found in the host's data folder, loaded at run time.
class AppLibrary {
public:
    static constexpr const char* entryPointName = "quillbook_app_main";

    // Loads the library from `dataDir` and resolves its entry point; false with `error` set when
    // either fails.
    bool load(const QString& dataDir, QString* error);
    // Calls the entry point with the main window and the arguments; gives its result.
    int run(QWidget* window, const QStringList& arguments);

    static QString libraryFileName();

private:
    using EntryPoint = int (*)(QWidget*, int, const char* const*);
    QLibrary _library;
    EntryPoint _entry = nullptr;
};
