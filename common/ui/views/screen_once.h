#pragma once

#include <QObject>

#include <functional>

// Things a screen does once in its life, however often it is drawn or rebuilt (the signed-out
// notice and its move to the sign-in page, the hidden developer trigger): the first claim of a key
// on a screen instance succeeds, every later one fails. A new screen instance starts afresh.
class ScreenOnce {
public:
    // True the first time `key` is claimed on `screen`.
    static bool claim(QObject* screen, const char* key);
    // Runs `action` on the first claim only; gives whether it ran.
    static bool run(QObject* screen, const char* key, const std::function<void()>& action);
};
