#pragma once

#include <functional>

class QWidget;

// Work that start-up makes room for but the first frame does not need waits until `window` has
// drawn its first frame.
namespace AfterFirstFrame {

// Watches `window` for its first frame from now on (the entry point calls it before start-up).
void watch(QWidget* window);
// Runs `work` from the event loop once `window`'s first frame has been drawn: at once (from the event
// loop) when it has been, or when there is no window. Pending work goes with the window.
void run(QWidget* window, std::function<void()> work);

}  // namespace AfterFirstFrame
