#pragma once

#include "common/utils/storage/storage_value.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class LocalDatabase;

// One box of the local database, held whole in memory. A write changes the memory at once and marks
// the key for the database's next commit; the box stays loaded for the whole run, even after the
// registry of open boxes forgets it.
//
// Keys are kept as UTF-8, the form they have on disk. The rows loaded from disk stay as they came
// (sorted key and JSON text, parsed on first read); keys written in this run live in a map beside
// them and hide the loaded row of the same key.
class StoredBox {
public:
    StoredBox(QString name, std::weak_ptr<LocalDatabase> database);

    const QString& name() const { return _name; }
    // The value under `key`; null when none was written.
    StorageValue value(const QString& key) const;
    bool contains(const QString& key) const;
    QStringList keys() const;
    qsizetype size() const;

    // Stores `value` in memory and asks for a commit.
    void put(const QString& key, StorageValue value);
    // Asks for a commit of whatever is pending. False when the box has changes and no database to
    // commit them to any more.
    bool requestFlush();

private:
    friend class LocalDatabase;

    struct LoadedRow {
        std::string key;
        std::string text;
        // Made from `text` on first read.
        mutable StorageValue value;
        mutable bool made = false;
        bool hidden = false;
    };
    struct Written {
        StorageValue value;
        bool dirty = false;
    };
    using WrittenMap = std::unordered_map<std::string, Written>;
    using WrittenNode = WrittenMap::value_type;

    // Appends a row read from disk; rows come sorted by key.
    void _appendLoaded(std::string_view key, std::string_view text);
    // Called once loading is over.
    void _loadFinished();
    // Every key pending again (the database file was replaced).
    void _markAllDirty();
    // A row read back from a damaged file, pending; a key the box holds already keeps its value.
    void _salvage(std::string_view key, std::string_view text);
    const LoadedRow* _findLoaded(std::string_view key) const;
    LoadedRow* _findLoaded(std::string_view key);
    void _markDirty(WrittenNode& node);

    QString _name;
    std::string _nameUtf8;
    std::weak_ptr<LocalDatabase> _database;
    std::vector<LoadedRow> _loaded;
    qsizetype _hiddenLoaded = 0;
    WrittenMap _written;
    // The written keys with uncommitted values, each once (map nodes never move).
    std::vector<WrittenNode*> _dirty;
    // Whether the database has this box in its list of boxes to commit.
    bool _queued = false;
};
