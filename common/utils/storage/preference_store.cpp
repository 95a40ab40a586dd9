#include "common/utils/storage/preference_store.h"

PreferenceStore::PreferenceStore(std::shared_ptr<LocalDatabase> database, QString prefix)
    : _database(std::move(database)), _prefix(std::move(prefix)) {
    const auto stored = _database->loadPreferences(_prefix);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        _entries.insert(it.key().mid(_prefix.size()), it.value());
    }
}

std::optional<PreferenceEntry> PreferenceStore::entry(const QString& key) const {
    const auto it = _entries.constFind(key);
    if (it == _entries.cend()) {
        return std::nullopt;
    }
    return *it;
}

void PreferenceStore::set(const QString& key, PreferenceEntry entry) {
    _entries.insert(key, entry);
    _database->putPreference(_prefix + key, std::move(entry));
}
