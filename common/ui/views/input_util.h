#pragma once

class QWidget;

class InputUtil {
public:
    // Gives the focus to `focusNode`, a widget that edits nothing, so the field being edited loses
    // it (and an on-screen keyboard closes). Without a node the focus is cleared from the window
    // of `context`.
    static void closeKeyboard(QWidget* context, QWidget* focusNode);
};
