/*
 * Maps bare keys to the database's full keys and back by adding or cutting the prefix; it holds no
 * values of its own.
 */
#include "common/utils/storage/preference_store.h"

PreferenceStore::PreferenceStore(std::shared_ptr<LocalDatabase> database, QString prefix)
    : _database(std::move(database)), _prefix(std::move(prefix)) {}

std::optional<PreferenceEntry> PreferenceStore::entry(const QString& key) const {
    return _database->preference(_prefix + key);
}

void PreferenceStore::set(const QString& key, PreferenceEntry entry) {
    _database->setPreference(_prefix + key, std::move(entry));
}

QStringList PreferenceStore::keys() const {
    QStringList keys = _database->preferenceKeys(_prefix);
    for (QString& key : keys) {
        // Each listed key starts with the prefix, so cutting by length is enough: "app.x" becomes
        // "x".
        key.remove(0, _prefix.size());
    }
    return keys;
}
