/*
 * Wraps the SQLite C API in one owner for a connection and one for a prepared statement, and turns
 * result codes into SqliteStatus values. A caller opens a connection, prepares a statement on it,
 * binds, steps, reads columns while a row is current, and resets before binding again. Connections
 * are opened without SQLite's own mutex, so a connection and its statements must not be used by
 * two threads at once.
 */
#include "common/utils/storage/sqlite_connection.h"

#include <sqlite3.h>

#include <utility>

bool SqliteStatus::isDamage() const {
    // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
    // 0xff gives 11, SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool SqliteStatus::isBusy() const {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

QString SqliteStatus::describe() const {
    return QStringLiteral("%1 (%2, code %3)")
        .arg(message.isEmpty() ? QStringLiteral("no error text") : message,
             QString::fromUtf8(sqlite3_errstr(code)))
        .arg(code);
}

SqliteStatement::~SqliteStatement() {
    finalize();
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : _statement(std::exchange(other._statement, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    // Without this check a self-move would finalize the very statement it is meant to keep.
    if (this != &other) {
        finalize();
        _statement = std::exchange(other._statement, nullptr);
    }
    return *this;
}

void SqliteStatement::finalize() {
    if (_statement != nullptr) {
        sqlite3_finalize(_statement);
        _statement = nullptr;
    }
}

void SqliteStatement::bindText(int index, std::string_view utf8) {
    sqlite3_bind_text(_statement, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_STATIC);
}

void SqliteStatement::bindInt64(int index, qint64 value) {
    sqlite3_bind_int64(_statement, index, value);
}

void SqliteStatement::bindDouble(int index, double value) {
    sqlite3_bind_double(_statement, index, value);
}

int SqliteStatement::step() {
    return sqlite3_step(_statement);
}

void SqliteStatement::reset() {
    sqlite3_reset(_statement);
}

int SqliteStatement::columnType(int column) {
    return sqlite3_column_type(_statement, column);
}

std::string_view SqliteStatement::columnText(int column) {
    // The text is fetched before its length, because fetching may convert the value and change its
    // byte count. The view points into SQLite's memory and ends with the next step, reset or
    // finalize. NULL and empty text both give an empty view.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_statement, column));
    const int bytes = sqlite3_column_bytes(_statement, column);
    return text == nullptr ? std::string_view() : std::string_view(text, static_cast<size_t>(bytes));
}

qint64 SqliteStatement::columnInt64(int column) {
    return sqlite3_column_int64(_statement, column);
}

double SqliteStatement::columnDouble(int column) {
    return sqlite3_column_double(_statement, column);
}

SqliteConnection::~SqliteConnection() {
    close();
}

SqliteStatus SqliteConnection::open(const QString& path, int busyTimeoutMs) {
    close();
    const QByteArray file = path.toUtf8();
    const int code = sqlite3_open_v2(file.constData(), &_db,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        // The handle exists even when opening failed; it carries the error text.
        const SqliteStatus failed = status(code);
        // The status must be built before this call, which drops the handle and its error text.
        close();
        return failed;
    }
    sqlite3_extended_result_codes(_db, 1);
    sqlite3_busy_timeout(_db, busyTimeoutMs);
    return {};
}

// No busy timeout is set here, so a locked file gives SQLITE_BUSY at once.
SqliteStatus SqliteConnection::openForReading(const QString& path) {
    close();
    const QByteArray file = path.toUtf8();
    const int code = sqlite3_open_v2(file.constData(), &_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        const SqliteStatus failed = status(code);
        close();
        return failed;
    }
    sqlite3_extended_result_codes(_db, 1);
    return {};
}

// SQLite falls back to read-only when a write-protected file is opened for writing, so a
// successful open alone does not prove that writes will work.
bool SqliteConnection::isReadOnly() const {
    return _db != nullptr && sqlite3_db_readonly(_db, "main") == 1;
}

void SqliteConnection::close() {
    if (_db != nullptr) {
        // With statements still unfinalized, the v2 call postpones the release until the last one
        // is finalized.
        sqlite3_close_v2(_db);
        _db = nullptr;
    }
}

void SqliteConnection::closeLeavingFileAsItIs() {
    if (_db != nullptr) {
        // The setting belongs to the handle, so it has to be made before the close.
        sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    close();
}

SqliteStatus SqliteConnection::exec(const char* sql) {
    return status(sqlite3_exec(_db, sql, nullptr, nullptr, nullptr));
}

SqliteStatus SqliteConnection::queryText(const char* sql, std::string* text) {
    SqliteStatement statement;
    SqliteStatus prepared = prepare(sql, &statement);
    if (!prepared.ok()) {
        return prepared;
    }
    const int code = statement.step();
    if (code == SQLITE_ROW) {
        *text = std::string(statement.columnText(0));
        return {};
    }
    // A query without rows counts as success and leaves `text` untouched.
    return status(code == SQLITE_DONE ? SQLITE_OK : code);
}

SqliteStatus SqliteConnection::prepare(const char* sql, SqliteStatement* statement) {
    sqlite3_stmt* raw = nullptr;
    // On failure `raw` stays null, so the caller's statement becomes invalid; whatever it held
    // before is finalized by the assignment.
    const int code = sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    *statement = SqliteStatement(raw);
    return status(code);
}

SqliteStatus SqliteConnection::status(int code) const {
    if (code == SQLITE_OK) {
        return {};
    }
    return {code, _db != nullptr ? QString::fromUtf8(sqlite3_errmsg(_db)) : QString::fromUtf8(sqlite3_errstr(code))};
}
