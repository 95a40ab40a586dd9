#pragma once

#include <QList>
#include <QString>

#include <optional>

// One shared picture cache of the platform's file-cache service.
struct ImageCacheManager {
    QString name;               // "cck1", "cck7", "cck180"
    qint64 stalePeriodSeconds;  // how long a cached picture stays fresh
    int maxEntries;
};

// Chooses the picture cache by how many days a caller wants a picture kept, and the cache key of a
// picture address, so that a changing signed query does not defeat the cache. Only Android, iOS and
// macOS have the file-cache service; elsewhere both give nothing and the image view uses its
// default cache.
class CacheManageUtil {
public:
    // A key rule: in an address containing `fragment`, everything from the last `cutMark` after it
    // is dropped.
    struct KeyRule {
        QString fragment;
        QString cutMark;
    };
    // Rules that replace the default ones when registered in the ServiceRegistry.
    struct KeyRules {
        QList<KeyRule> rules;
    };

    static bool isSupportedPlatform();
    // More than 7 days: the 180-day cache; more than 1: the 7-day; more than 0: the 1-day; else
    // none. Each cache is made at its first request and the same one is given afterwards.
    static ImageCacheManager* get(int days);
    static std::optional<QString> parseKey(const QString& url);

    // The rules in the order they are tried: the registered KeyRules, else one rule for the
    // product's picture host (the QB_IMAGE_CACHE_HOST build setting, when it is set), cut at "?".
    static QList<KeyRule> keyRules();
};
