#include "common/utils/files/csv_writer.h"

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

QString CsvWriter::text(const QList<Row>& rows) {
    QString out;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (r > 0) {
            out += QStringLiteral("\r\n");
        }
        const Row& row = rows.at(r);
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0) {
                out += QLatin1Char(',');
            }
            out += cell(row.at(c));
        }
    }
    return out;
}

QByteArray CsvWriter::bytes(const QList<Row>& rows) {
    return QByteArray("\xEF\xBB\xBF") + text(rows).toUtf8();
}
