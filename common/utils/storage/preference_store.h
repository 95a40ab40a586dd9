#pragma once

#include "common/utils/storage/local_database.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The typed preferences of one key prefix, read from the database's memory. A change is visible at
// once and committed to the file later, together with the other pending changes.
class PreferenceStore {
public:
    // Prefix of every key outside development builds; development builds use "develop." so both can
    // share one data folder without seeing each other's values.
    static inline const QString kDefaultPrefix = QStringLiteral("app.");
    static inline const QString kDevelopPrefix = QStringLiteral("develop.");

    PreferenceStore(std::shared_ptr<LocalDatabase> database, QString prefix);

    const QString& prefix() const { return _prefix; }
    bool contains(const QString& key) const { return entry(key).has_value(); }
    // The entry under `key` (without the prefix).
    std::optional<PreferenceEntry> entry(const QString& key) const;
    void set(const QString& key, PreferenceEntry entry);
    // The keys of this prefix, without it.
    QStringList keys() const;
    const std::shared_ptr<LocalDatabase>& database() const { return _database; }

private:
    std::shared_ptr<LocalDatabase> _database;
    QString _prefix;
};
