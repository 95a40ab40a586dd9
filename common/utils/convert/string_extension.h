#pragma once

#include <QMap>
#include <QString>

#include <optional>

// Operations on texts.
class StringExtension {
public:
    // Drops trailing line ends: "\r\n" pairs while there are, else "\n"s; other white space stays.
    static QString trimRightLineFeed(const QString& text);
    // Drops leading and trailing white space of every kind (Unicode spaces, tabs, line ends, BOM).
    static QString deepTrim(const QString& text);
    // "key=value" lines separated by "\r\n" as a map (both sides trimmed); lines without "=", or
    // starting with it, are skipped; a later key overwrites an earlier one.
    static QMap<QString, QString> toMap(const QString& text);
    // "&lt;" -> "<", "&gt;" -> ">".
    static QString decodeAngleBrackets(const QString& text);
    // Removes every tag ("<", anything but ">", ">").
    static QString replaceAngleBrackets(const QString& text);
    // A one-line preview: decoded, tags removed, line ends turned into spaces.
    static QString singleLineText(const QString& text);
    // "Family(3)"; the text unchanged when the count is empty or 0.
    static QString appendExt(const QString& text, std::optional<qint64> count);
};
