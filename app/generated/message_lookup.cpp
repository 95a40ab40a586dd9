/*
 * Keeps one language's messages in a vector and finds a text by binary search on the key. The
 * constructor checks the order that the search relies on, so a table that was built can be
 * searched without further checks.
 */
#include "app/generated/message_lookup.h"

#include <algorithm>
#include <stdexcept>

namespace {

bool keyLess(const MessageLookup::Message& a, const MessageLookup::Message& b) {
    return a.key.compare(b.key) < 0;
}

}  // namespace

MessageLookup::MessageLookup(QString localeName, std::initializer_list<Message> messages)
    : _localeName(std::move(localeName)), _messages(messages) {
    // The generator sorts the keys and refuses duplicates; a hand-made table must do the same.
    if (std::adjacent_find(_messages.begin(), _messages.end(), [](const Message& a, const Message& b) {
            // "Not less" catches an equal neighbour as well as a descending one: "a", "a" and "b",
            // "a" both throw, while an empty or one-entry table passes.
            return !keyLess(a, b);
        }) != _messages.end()) {
        throw std::logic_error("message table keys must be unique and in ascending order");
    }
}

const QString* MessageLookup::find(QStringView key) const {
    const auto it = std::lower_bound(_messages.begin(), _messages.end(), key,
                                     [](const Message& message, QStringView wanted) {
                                         return message.key.compare(wanted) < 0;
                                     });
    // lower_bound() stops at the first key not below the wanted one, which may be another key or
    // the end.
    if (it == _messages.end() || it->key != key) {
        return nullptr;
    }
    return &it->text;
}

QStringList MessageLookup::keys() const {
    QStringList keys;
    keys.reserve(int(_messages.size()));
    for (const Message& message : _messages) {
        keys << message.key.toString();
    }
    return keys;
}
