#pragma once

class QWidget;

// The keypad's one error message, "Non Supported value", in a bar along the bottom of the window
// for 2 seconds. At most one in the whole application: while one shows, another request does
// nothing.
class ErrorSnackBar {
public:
    static constexpr int kShowMs = 2000;

    // Shows the bar over the window of `context`.
    static void showSnackBar(QWidget* context);
    static bool isShowing();
};
