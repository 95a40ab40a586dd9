/*
 * Holds texts in a hash: reading a missing key gives null, and storing an existing key replaces
 * its text.
 */
#include "common/utils/locale/locale_messages_base.h"

std::optional<QString> LocaleMessagesBase::operator[](const QString& key) const {
    const auto it = _texts.constFind(key);
    if (it == _texts.cend()) {
        return std::nullopt;
    }
    return *it;
}

QString LocaleMessagesBase::set(const QString& key, const QString& text) {
    _texts.insert(key, text);
    return text;
}
