#include "common/utils/storage/salvaged_row.h"

#include "common/utils/storage/local_database.h"

#include <QStringDecoder>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

namespace {

// Whether `bytes` are well-formed UTF-8.
bool isWellFormedUtf8(std::string_view bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding runs when its result is made into a string.
    const QString decoded = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return !decoder.hasError();
}

}  // namespace

// A row read back from a damaged file holds what a box stores: box and key as UTF-8 text, the value a
// complete UTF-8 JSON text. A page of garbage in a long value's overflow chain can give the value cut
// short or run into random bytes without any error from SQLite. The types are asked first: reading a
// column as text converts it.
bool SalvagedRow::isIntactEntry(SqliteStatement& row) {
    for (int column = 0; column < 3; ++column) {
        if (row.columnType(column) != SQLITE_TEXT) {
            return false;
        }
    }
    const std::string_view value = row.columnText(2);
    return isWellFormedUtf8(row.columnText(0)) && isWellFormedUtf8(row.columnText(1)) &&
           nlohmann::ordered_json::accept(value.begin(), value.end());
}

// A preference row read back from a damaged file: a UTF-8 key and a value of its kind's storage type.
bool SalvagedRow::isIntactPreference(SqliteStatement& row) {
    if (row.columnType(0) != SQLITE_TEXT || row.columnType(1) != SQLITE_INTEGER) {
        return false;
    }
    const int type = row.columnType(2);
    bool intact = false;
    switch (row.columnInt64(1)) {
    case static_cast<int>(PreferenceKind::integer):
    case static_cast<int>(PreferenceKind::boolean):
        intact = type == SQLITE_INTEGER;
        break;
    case static_cast<int>(PreferenceKind::real):
        intact = type == SQLITE_FLOAT || type == SQLITE_INTEGER;
        break;
    case static_cast<int>(PreferenceKind::text):
        intact = type == SQLITE_TEXT && isWellFormedUtf8(row.columnText(2));
        break;
    default:
        break;
    }
    return intact && isWellFormedUtf8(row.columnText(0));
}
