#pragma once

#include "common/utils/storage/sqlite_connection.h"

// What may be kept of a row read back from a damaged database file. A page of garbage can give a
// value cut short or run into random bytes without any error from SQLite: such a row is left out
// rather than stand in a new file as if it had been written so.
class SalvagedRow {
public:
    // A box row (box, key, value): UTF-8 texts, the value a complete JSON text.
    static bool isIntactEntry(SqliteStatement& row);
    // A preference row (key, kind, value): a UTF-8 key and a value of its kind's storage type.
    static bool isIntactPreference(SqliteStatement& row);
};
