#pragma once

#include <QString>

#include <memory>
#include <optional>

// The system clipboard: the one registered in the ServiceRegistry, else the application's
// QClipboard.
class SystemClipboard {
public:
    virtual ~SystemClipboard() = default;
    virtual void setText(const QString& text) = 0;
    virtual QString text() const = 0;
};

class ClipboardUtil {
public:
    // Puts the text (the empty text when none) on the clipboard and reads it back: true only when the
    // clipboard now holds exactly that text, so a lost copy is never reported as done. Shows nothing;
    // the screen that copied tells the user.
    static bool setText(const std::optional<QString>& text);
    // The registered clipboard, else the application's.
    static std::shared_ptr<SystemClipboard> clipboard();
};
