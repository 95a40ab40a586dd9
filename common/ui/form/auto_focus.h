#pragma once

class QWidget;

// A field's autofocus: the keyboard's focus goes to `field` as it shows. A field is usually built
// before its page or sheet is on the screen, and Qt drops a focus given to a widget not yet shown, so
// the focus waits for the field's first show (at once when it shows already).
class AutoFocus {
public:
    static void take(QWidget* field);
};
