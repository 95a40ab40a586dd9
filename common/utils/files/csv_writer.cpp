/*
 * Turns rows into CSV, streamed to a device or built whole in memory. Both ways share _appendRow
 * and cell(). The writer carries _ok and _rows between calls: a failed write stops all later rows,
 * and the count decides where line breaks go. text() has no byte-order mark, while bytes() gets
 * one from the constructor.
 */
#include "common/utils/files/csv_writer.h"

#include <QBuffer>

namespace {

bool startsAFormula(const QString& text) {
    if (text.isEmpty()) {
        return false;
    }
    switch (text.front().unicode()) {
        case u'=':
        case u'+':
        case u'-':
        case u'@':
        case u'\t':
        case u'\r':
            return true;
        default:
            return false;
    }
}

}  // namespace

QString CsvWriter::cell(const QString& text) {
    // Guarding comes before quoting so the apostrophe lands inside the quotes: =A1,"x" becomes
    // "'=A1,""x""". A negative number such as -5 is guarded too and becomes '-5.
    const QString guarded = startsAFormula(text) ? QLatin1Char('\'') + text : text;
    const bool quoted = guarded.contains(QLatin1Char(',')) || guarded.contains(QLatin1Char('"')) ||
                        guarded.contains(QLatin1Char('\r')) || guarded.contains(QLatin1Char('\n'));
    if (!quoted) {
        return guarded;
    }
    QString out = guarded;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

void CsvWriter::_appendRow(QString& out, const Row& row) {
    for (qsizetype c = 0; c < row.size(); ++c) {
        if (c > 0) {
            out += QLatin1Char(',');
        }
        out += cell(row.at(c));
    }
}

CsvWriter::CsvWriter(QIODevice* device) : _device(device) {
    // A null device leaves _ok false, so writeRow returns before using it.
    _ok = _device != nullptr && _device->write("\xEF\xBB\xBF", 3) == 3;
}

bool CsvWriter::writeRow(const Row& row) {
    if (!_ok) {
        return false;
    }
    _line.clear();
    if (_rows > 0) {
        _line += QStringLiteral("\r\n");
    }
    _appendRow(_line, row);
    const QByteArray bytes = _line.toUtf8();
    // A short write counts as a failure too.
    _ok = _device->write(bytes) == bytes.size();
    ++_rows;
    return _ok;
}

QString CsvWriter::text(const QList<Row>& rows) {
    QString out;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (r > 0) {
            out += QStringLiteral("\r\n");
        }
        _appendRow(out, rows.at(r));
    }
    return out;
}

QByteArray CsvWriter::bytes(const QList<Row>& rows) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    CsvWriter writer(&buffer);
    for (const Row& row : rows) {
        writer.writeRow(row);
    }
    return out;
}
