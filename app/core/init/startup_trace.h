#pragma once

class QWidget;

// Start-up timing for the start-up benchmark (benchmarks/startup.py). With QUILLBOOK_STARTUP_TRACE
// set, each stage writes "startup-trace <stage> <steady clock in ns> <process CPU time in ns>" to
// standard error, and every route's first painted frame is written as the stage "frame <route>";
// without it nothing is recorded and nothing is installed.
namespace StartupTrace {

bool enabled();
void stage(const char* name);
// Watches `window`'s paints for the frames above.
void watchFrames(QWidget* window);

}  // namespace StartupTrace
