#pragma once

#include <QString>

#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// The outcome of one SQLite call: its (extended) result code and the connection's own error text.
struct SqliteStatus {
    int code = 0;  // SQLITE_OK
    QString message;

    bool ok() const { return code == 0; }
    // The file itself is damaged (corrupt, or not a database at all). Busy, locked, full, read-only and
    // unreadable files are not damage: their content is intact and must be kept.
    bool isDamage() const;
    // Another connection holds the file (busy or locked): it may be free a moment later.
    bool isBusy() const;
    // "<error text> (<code's text>, code <n>)", for the log.
    QString describe() const;
};

// A prepared statement of a `SqliteConnection`. Text is bound as UTF-8 bytes without a copy: the bytes
// must stay alive until the statement has been stepped and reset.
class SqliteStatement {
public:
    SqliteStatement() = default;
    explicit SqliteStatement(sqlite3_stmt* statement) : _statement(statement) {}
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool isValid() const { return _statement != nullptr; }
    void finalize();

    // Parameters count from 1, columns from 0.
    void bindText(int index, std::string_view utf8);
    void bindInt64(int index, qint64 value);
    void bindDouble(int index, double value);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    // Ready for the next run; the bindings stay.
    void reset();

    int columnType(int column);
    std::string_view columnText(int column);
    qint64 columnInt64(int column);
    double columnDouble(int column);

private:
    sqlite3_stmt* _statement = nullptr;
};

// One connection to a database file through the SQLite C API, closed when destroyed.
class SqliteConnection {
public:
    SqliteConnection() = default;
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Opens `path` for reading and writing, creating it when missing; a busy database is retried for
    // up to `busyTimeoutMs` before a call fails with SQLITE_BUSY.
    SqliteStatus open(const QString& path, int busyTimeoutMs);
    // Opens an existing file for reading only; nothing through this connection writes to it.
    SqliteStatus openForReading(const QString& path);
    bool isOpen() const { return _db != nullptr; }
    // The file could be opened for reading only.
    bool isReadOnly() const;
    void close();
    // Closes without copying the write-ahead log into the database file (the last connection to a file
    // normally does): a damaged file stays exactly as it was found, its log beside it.
    void closeLeavingFileAsItIs();

    // Runs `sql` (one or more statements), ignoring any rows.
    SqliteStatus exec(const char* sql);
    // Runs one statement and gives the first column of its first row.
    SqliteStatus queryText(const char* sql, std::string* text);
    SqliteStatus prepare(const char* sql, SqliteStatement* statement);
    // `code` with the connection's current error text.
    SqliteStatus status(int code) const;

private:
    sqlite3* _db = nullptr;
};
