#pragma once

class QWidget;

// The application library's one exported entry point. The host calls it on the UI thread with the
// main window it made and its command-line arguments after the program path (UTF-8). A non-zero
// result means the application could not start.
extern "C" __attribute__((visibility("default"))) int quillbook_app_main(QWidget* window, int argc,
                                                                          const char* const* argv);
