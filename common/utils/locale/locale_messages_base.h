#pragma once

#include <QHash>
#include <QString>

#include <optional>

// One message set: texts by message key, added at run time by the application and the kit.
class LocaleMessagesBase {
public:
    virtual ~LocaleMessagesBase() = default;

    // The text of `key`; null when the set has none (an empty text counts as one).
    std::optional<QString> operator[](const QString& key) const;
    // Stores `text` under `key` and gives it back.
    QString set(const QString& key, const QString& text);
    bool contains(const QString& key) const { return _texts.contains(key); }

private:
    QHash<QString, QString> _texts;
};

class LocaleMessagesZh : public LocaleMessagesBase {};

class LocaleMessagesEn : public LocaleMessagesBase {
public:
    // The word for a ledger in English toasts.
    static QString Family() { return QStringLiteral("Account"); }
};
