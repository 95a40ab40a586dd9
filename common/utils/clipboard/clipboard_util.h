#pragma once

#include <QString>

#include <functional>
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
    // Puts the text (the empty text when none) on the clipboard and reads it back. Only when the
    // clipboard now holds exactly that text is the copy done: `onCopied` runs (by default the toast
    // "已复制到剪切板" / "Copied to clipboard") and the answer is true. Otherwise the error toast
    // "复制失败" / "Copy failed" and false, so a lost copy is never reported as done.
    static bool setText(const std::optional<QString>& text, const std::function<void()>& onCopied = {});
    // The registered clipboard, else the application's.
    static std::shared_ptr<SystemClipboard> clipboard();
};
