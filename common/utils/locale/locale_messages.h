#pragma once

#include <QString>

// The two run-time message sets (Chinese and English) and the current one. Screens choose between
// their inline Chinese and English texts with `isCurrentZh()`.
class LocaleMessages {
public:
    // Makes the Chinese set current when `languageCode` is exactly "zh", else the English set.
    static void setup(const QString& languageCode);
    // Whether the current set is the Chinese set: the meaning of "a Chinese interface" everywhere.
    static bool isCurrentZh();
    // The current language code, "zh" or "en".
    static QString currentCode();
};
