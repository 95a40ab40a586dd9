#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Comma-separated text as spreadsheets read it: UTF-8 behind a byte-order mark, rows ended by
// CR LF (none after the last), a cell holding a comma, a quote or a line break quoted with its
// quotes doubled. Rows may differ in length; an empty row is an empty line.
//
// Cells come from other members' texts, so a cell that a spreadsheet would run as a formula
// (beginning with = + - @, a tab or a carriage return) gets a leading apostrophe first.
class CsvWriter {
public:
    using Row = QStringList;

    // The cell as written: guarded, then quoted when it must be.
    static QString cell(const QString& text);
    static QString text(const QList<Row>& rows);
    static QByteArray bytes(const QList<Row>& rows);
};
