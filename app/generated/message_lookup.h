#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>
#include <vector>

// One language's message table: message key -> text. Built once from a literal list whose keys are
// in ascending code-unit order; a text is returned as stored, never formatted.
class MessageLookup {
public:
    struct Message {
        QStringView key;
        QString text;
    };

    MessageLookup(QString localeName, std::initializer_list<Message> messages);

    const QString& localeName() const { return _localeName; }
    // The text of `key`, or nullptr when the table has no such key.
    const QString* find(QStringView key) const;
    QStringList keys() const;
    int size() const { return int(_messages.size()); }

private:
    QString _localeName;
    std::vector<Message> _messages;
};

// The two tables the program carries, generated from the catalogue's data file.
const MessageLookup& messagesEn();
const MessageLookup& messagesZh();
