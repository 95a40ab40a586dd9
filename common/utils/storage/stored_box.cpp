/*
 * Serves a box from two layers: a sorted vector of rows as loaded and a hash map of keys written
 * since. Reads try the map first and then search the vector. When a written key has a loaded row,
 * that row is hidden, so a key is visible in one layer at a time. Loading must call _appendLoaded
 * for the rows and then _loadFinished before any lookup, because the search relies on the order.
 * Changed map nodes collect in _dirty until the database commits them.
 */
#include "common/utils/storage/stored_box.h"

#include "common/utils/logger/log.h"
#include "common/utils/storage/local_database.h"

#include <algorithm>

namespace {

// `key` as UTF-8 without a heap allocation for the usual short ASCII keys.
std::string utf8Of(const QString& key) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(key.size()));
    for (const QChar c : key) {
        // From 0x80 on a character takes more than one byte in UTF-8, so the partial copy is
        // dropped and the whole key converted.
        if (c.unicode() >= 0x80) {
            return key.toStdString();
        }
        bytes.push_back(static_cast<char>(c.unicode()));
    }
    return bytes;
}

QString fromUtf8(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

StoredBox::StoredBox(QString name, std::weak_ptr<LocalDatabase> database)
    : _name(std::move(name)), _nameUtf8(_name.toStdString()), _database(std::move(database)) {}

const StoredBox::LoadedRow* StoredBox::_findLoaded(std::string_view key) const {
    const auto it = std::lower_bound(_loaded.begin(), _loaded.end(), key,
                                     [](const LoadedRow& row, std::string_view k) { return std::string_view(row.key) < k; });
    // A hidden row counts as missing, since its text has already been released.
    if (it == _loaded.end() || it->key != key || it->hidden) {
        return nullptr;
    }
    return &*it;
}

StoredBox::LoadedRow* StoredBox::_findLoaded(std::string_view key) {
    return const_cast<LoadedRow*>(std::as_const(*this)._findLoaded(key));
}

StorageValue StoredBox::value(const QString& key) const {
    const std::string bytes = utf8Of(key);
    if (const auto it = _written.find(bytes); it != _written.end()) {
        return it->second.value;
    }
    const LoadedRow* row = _findLoaded(bytes);
    if (row == nullptr) {
        return {};
    }
    // The value made here stays in the row, so later reads share its parsed JSON.
    if (!row->made) {
        row->value = StorageValue::fromStoredText(row->text);
        row->made = true;
    }
    return row->value;
}

bool StoredBox::contains(const QString& key) const {
    const std::string bytes = utf8Of(key);
    return _written.contains(bytes) || _findLoaded(bytes) != nullptr;
}

QStringList StoredBox::keys() const {
    QStringList keys;
    keys.reserve(size());
    // Written keys come first in hash order, then loaded ones in key order; the list as a whole is
    // unsorted.
    for (const auto& [key, written] : _written) {
        keys.append(fromUtf8(key));
    }
    for (const LoadedRow& row : _loaded) {
        if (!row.hidden) {
            keys.append(fromUtf8(row.key));
        }
    }
    return keys;
}

qsizetype StoredBox::size() const {
    // With 3 loaded rows, a put on one of them and a put on a new key give 2 + 3 - 1 = 4.
    return static_cast<qsizetype>(_written.size() + _loaded.size()) - _hiddenLoaded;
}

void StoredBox::put(const QString& key, StorageValue value) {
    auto [it, inserted] = _written.try_emplace(utf8Of(key));
    it->second.value = std::move(value);
    // Only the first write of a key can meet a visible loaded row, so later writes skip the
    // search.
    if (inserted && !_loaded.empty()) {
        if (LoadedRow* row = _findLoaded(it->first)) {
            // The loaded row is superseded; its text is no longer needed.
            row->hidden = true;
            row->value = {};
            // The swap frees the memory, which clear() would keep. The row and its key stay, so
            // the vector remains sorted.
            std::string().swap(row->text);
            ++_hiddenLoaded;
        }
    }
    _markDirty(*it);
    requestFlush();
}

void StoredBox::_markDirty(WrittenNode& node) {
    // Two puts before a commit leave one entry, which carries the later value.
    if (!node.second.dirty) {
        node.second.dirty = true;
        _dirty.push_back(&node);
    }
}

bool StoredBox::requestFlush() {
    if (_dirty.empty()) {
        return true;
    }
    if (auto database = _database.lock()) {
        database->markDirty(this);
        return true;
    }
    // The pending list is kept, so a later request reports the same again.
    Log::e(QStringLiteral("box %1 outlived its database; its changes stay in memory").arg(_name));
    return false;
}

void StoredBox::_appendLoaded(std::string_view key, std::string_view text) {
    _loaded.push_back(LoadedRow{std::string(key), std::string(text), {}, false, false});
}

void StoredBox::_loadFinished() {
    // SQLite gives the rows in key order; a file from elsewhere might not.
    if (!std::is_sorted(_loaded.begin(), _loaded.end(),
                        [](const LoadedRow& a, const LoadedRow& b) { return a.key < b.key; })) {
        std::sort(_loaded.begin(), _loaded.end(), [](const LoadedRow& a, const LoadedRow& b) { return a.key < b.key; });
    }
}

void StoredBox::_markAllDirty() {
    for (LoadedRow& row : _loaded) {
        if (row.hidden) {
            continue;
        }
        // Pending entries point at map nodes, so each visible loaded row has to move into the map
        // before it can be marked.
        auto [it, inserted] = _written.try_emplace(row.key);
        if (inserted) {
            it->second.value = row.made ? row.value : StorageValue::fromStoredText(row.text);
        }
        row.hidden = true;
        row.value = {};
        std::string().swap(row.text);
        ++_hiddenLoaded;
    }
    for (auto& node : _written) {
        _markDirty(node);
    }
}

void StoredBox::_salvage(std::string_view key, std::string_view text) {
    const std::string bytes(key);
    // The first value wins, also when the damaged file yields the same key twice. Like
    // _markAllDirty, this leaves asking for the commit to the caller.
    if (_written.contains(bytes) || _findLoaded(bytes) != nullptr) {
        return;
    }
    auto [it, inserted] = _written.try_emplace(bytes);
    it->second.value = StorageValue::fromStoredText(text);
    _markDirty(*it);
}
