/*
 * Picks one of three lazily made picture caches from a number of days, and turns a picture address
 * into its cache key. Both check the platform first and give nothing where it is unsupported. The
 * static map owns the caches, so callers must not delete the pointers they get.
 */
#include "common/utils/image_cache/cache_manage_util.h"

#include "build_settings.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/service_registry.h"

#include <functional>
#include <map>
#include <memory>

namespace {

struct CacheEntry {
    std::function<std::unique_ptr<ImageCacheManager>()> create;
    std::unique_ptr<ImageCacheManager> manager;
};

// The closure keeps only the `name` pointer, so the string must outlive the map, as a literal
// does.
std::function<std::unique_ptr<ImageCacheManager>()> maker(const char* name, qint64 staleSeconds) {
    return [name, staleSeconds] {
        return std::make_unique<ImageCacheManager>(ImageCacheManager{QString::fromLatin1(name), staleSeconds, 500});
    };
}

std::map<int, CacheEntry>& cacheMap() {
    static std::map<int, CacheEntry> map = [] {
        std::map<int, CacheEntry> m;
        m[1].create = maker("cck1", 86400);
        m[7].create = maker("cck7", 604800);
        m[180].create = maker("cck180", 15552000);
        return m;
    }();
    return map;
}

QList<CacheManageUtil::KeyRule> defaultRules() {
    QList<CacheManageUtil::KeyRule> rules;
    const QString host = QStringLiteral(QB_IMAGE_CACHE_HOST);
    if (!host.isEmpty()) {
        rules.append({host + QLatin1Char('/'), QStringLiteral("?")});
    }
    return rules;
}


}  // namespace

bool CacheManageUtil::isSupportedPlatform() {
    return PlatformUtil::isAndroid() || PlatformUtil::isIOS() || PlatformUtil::isMacOS();
}

ImageCacheManager* CacheManageUtil::get(int days) {
    if (!isSupportedPlatform() || days <= 0) {
        return nullptr;
    }
    // 1 day gives 1, 2 to 7 give 7, and 8 or more give 180; each result must be a key of
    // cacheMap(), because `at` throws otherwise.
    const int lifetime = days > 7 ? 180 : (days > 1 ? 7 : 1);
    CacheEntry& entry = cacheMap().at(lifetime);
    if (!entry.manager) {
        entry.manager = entry.create();
    }
    return entry.manager.get();
}

std::optional<QString> CacheManageUtil::parseKey(const QString& url) {
    if (!isSupportedPlatform() || url.isEmpty()) {
        return std::nullopt;
    }
    for (const KeyRule& rule : keyRules()) {
        if (rule.fragment.isEmpty() || rule.cutMark.isEmpty()) {
            continue;
        }
        const qsizetype at = url.indexOf(rule.fragment);
        if (at < 0) {
            continue;
        }
        const qsizetype cut = url.lastIndexOf(rule.cutMark);
        if (cut >= at + rule.fragment.size()) {
            return url.left(cut);
        }
    }
    return url;
}

QList<CacheManageUtil::KeyRule> CacheManageUtil::keyRules() {
    if (const auto* registered = ServiceRegistry::instance().find<KeyRules>()) {
        return registered->rules;
    }
    static const QList<KeyRule> defaults = defaultRules();
    return defaults;
}
