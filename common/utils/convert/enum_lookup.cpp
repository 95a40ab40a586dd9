/*
 * Turns the stringised value list into lookup names, keeping its order so each name's index
 * matches its value.
 */
#include "common/utils/convert/enum_lookup.h"

QStringList enum_lookup_detail::splitNames(const char* list) {
    QStringList names;
    for (const QString& piece : QString::fromLatin1(list).split(QChar(','))) {
        QString name = piece.trimmed();
        if (name.endsWith(QChar('_'))) {
            name.chop(1);
        }
        names << name;
    }
    return names;
}
