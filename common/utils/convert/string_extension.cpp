/*
 * Cleans and reshapes texts without keeping any state: each function works on its own copy or on
 * positions in the input and returns a new value. singleLineText is built on two of the others,
 * decoding the angle brackets before it strips tags, so that escaped tags go as well. The rest
 * stand alone.
 */
#include "common/utils/convert/string_extension.h"

#include <QRegularExpression>
#include <QStringList>

namespace {
// QChar::isSpace does not count the byte order mark U+FEFF, so it is tested separately.
bool isTrimmable(QChar c) {
    return c.isSpace() || c == QChar(0xFEFF);
}
}  // namespace

QString StringExtension::trimRightLineFeed(const QString& text) {
    QString result = text;
    for (;;) {
        // The pair goes first because it also ends in "\n"; the other order would leave the "\r"
        // behind.
        if (result.endsWith(QStringLiteral("\r\n"))) {
            result.chop(2);
        } else if (result.endsWith(QChar('\n'))) {
            result.chop(1);
        } else {
            return result;
        }
    }
}

QString StringExtension::deepTrim(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmable(text[begin])) {
        ++begin;
    }
    while (end > begin && isTrimmable(text[end - 1])) {
        --end;
    }
    return text.mid(begin, end - begin);
}

QMap<QString, QString> StringExtension::toMap(const QString& text) {
    QMap<QString, QString> map;
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        const qsizetype eq = line.indexOf(QChar('='));
        // Only the first "=" splits, so "a=b=c" stores "b=c" under "a".
        if (eq > 0) {
            map.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
        }
    }
    return map;
}

QString StringExtension::decodeAngleBrackets(const QString& text) {
    QString result = text;
    result.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    result.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    return result;
}

QString StringExtension::replaceAngleBrackets(const QString& text) {
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString result = text;
    result.remove(tag);
    return result;
}

QString StringExtension::singleLineText(const QString& text) {
    QString result = replaceAngleBrackets(decodeAngleBrackets(text));
    // Pairs become one space before single "\n"s are replaced, else the "\r" would stay in the
    // line.
    result.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    result.replace(QChar('\n'), QChar(' '));
    return result;
}

QString StringExtension::appendExt(const QString& text, std::optional<qint64> count) {
    if (!count || *count == 0) {
        return text;
    }
    // Joined, not through arg(): a "%1" in the text would take the count.
    return text + u'(' + QString::number(*count) + u')';
}
