/*
 * Builds local-time QDateTime values from plain numbers, and prints QString operands readably
 * through a `PrintTo` that GoogleTest finds by argument-dependent lookup.
 */
#pragma once

#include "tests/support/language_scope.h"

#include <QDateTime>
#include <QString>

#include <ostream>

inline QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
