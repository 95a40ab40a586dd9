#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

// Comma-separated text as spreadsheets read it: UTF-8 behind a byte-order mark, rows ended by
// CR LF (none after the last), a cell holding a comma, a quote or a line break quoted with its
// quotes doubled. Rows may differ in length; an empty row is an empty line.
//
// Cells come from other members' texts, so a cell that a spreadsheet would run as a formula
// (beginning with = + - @, a tab or a carriage return) gets a leading apostrophe first.
//
// A writer streams rows to a device one by one, so a file of any length takes no more memory
// than its longest row; the static forms build small texts whole.
class CsvWriter {
public:
    using Row = QStringList;

    // Writes the byte-order mark to `device` (open for writing) at once.
    explicit CsvWriter(QIODevice* device);

    // Writes one row, after the line break that ends the previous one. False once any write failed.
    bool writeRow(const Row& row);
    bool ok() const { return _ok; }
    qint64 rowCount() const { return _rows; }

    // The cell as written: guarded, then quoted when it must be.
    static QString cell(const QString& text);
    static QString text(const QList<Row>& rows);
    static QByteArray bytes(const QList<Row>& rows);

private:
    static void _appendRow(QString& out, const Row& row);

    QIODevice* _device;
    QString _line;
    qint64 _rows = 0;
    bool _ok = true;
};
