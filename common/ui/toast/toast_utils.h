#pragma once

#include <QString>

#include <memory>

enum class ToastKind { plain, warning, success, error };

// Shows a toast. The widget kit registers the on-screen presenter in the ServiceRegistry at start-up,
// tests a recording one; without one, toasts are only logged.
class ToastPresenter {
public:
    virtual ~ToastPresenter() = default;
    virtual void show(const QString& text, ToastKind kind, int milliseconds) = 0;
};

class ToastUtils {
public:
    // Plain toast on dark grey, 2 s unless given.
    static void toast(const QString& text, int milliseconds = 2000);
    // Warning toast on dark grey for 3 s, logged as a warning.
    static void waring(const QString& text);
    // Success toast on light green for 2 s.
    static void success(const QString& text);
    // Error toast on red for 10 s, logged as an error; the text goes through the error translation
    // and nothing is shown when that gives the empty text (or the text is null or empty).
    static void error(const QString& text);
    // Logged only, no toast.
    static void debug(const QString& text);
    // Logs `text` when `condition` is false; no toast.
    static void check(bool condition, const QString& text);

    // The registered presenter, or nullptr.
    static std::shared_ptr<ToastPresenter> presenter();
};
