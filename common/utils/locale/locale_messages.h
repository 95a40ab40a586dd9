#pragma once

#include "common/utils/locale/locale_messages_base.h"

#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

// Texts of one message key by language code ("zh", "en"); a null text stores the empty text.
using LocaleTexts = std::map<QString, std::optional<QString>>;

// The two run-time message sets (Chinese and English) and the current one. Screens choose between
// their inline Chinese and English texts with `isCurrentZh()`.
class LocaleMessages {
public:
    static LocaleMessagesZh& messagesZh();
    static LocaleMessagesEn& messagesEn();
    // The current set: Chinese until `setup` chooses another.
    static LocaleMessagesBase& current();

    // The text of `key` in the current language (resolved from the locale setting), else in English,
    // else in Chinese; else `defaultValue`, else the key itself.
    static QString get(const QString& key, const std::optional<QString>& defaultValue = std::nullopt);
    // Stores each text of `texts` in the set of its language; languages not named keep their set as is.
    static void set(const QString& key, const LocaleTexts& texts);
    // `set` for each entry, in order.
    static void setAll(const std::vector<std::pair<QString, LocaleTexts>>& messages);

    // Makes the Chinese set current when `languageCode` is exactly "zh", else the English set, and
    // Qt's own texts follow (QtTranslations).
    static void setup(const QString& languageCode);
    // Whether the current set is the Chinese set: the meaning of "a Chinese interface" everywhere.
    static bool isCurrentZh();
    // The current language code, "zh" or "en".
    static QString currentCode();
};
