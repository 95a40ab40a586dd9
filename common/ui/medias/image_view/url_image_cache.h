#pragma once

#include "common/utils/runtime/lifetime.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkDiskCache;
class PendingImageDownload;

// Downloaded pictures and their file stores. A picture is fetched once and then served from its
// store, without a request, until its store's period has passed.
//
// The store and the key come from CacheManageUtil by the number of days a caller wants a picture
// kept (1, 7 or 180 days, keys without the signed query of the picture host); where it gives
// none (platforms without those stores, or 0 days or less) the default store keeps pictures 30
// days under their full address. One cache serves the whole run: the one registered in the
// ServiceRegistry, else one made on first use in the application's cache folder.
class UrlImageCache {
public:
    using Progress = std::function<void(qint64 received, qint64 total)>;

    struct Choice {
        QString storeName;
        qint64 staleSeconds = 0;
        QString key;
        bool operator==(const Choice&) const = default;
    };

    static constexpr const char* defaultStoreName = "default";
    static constexpr qint64 defaultStaleSeconds = 30LL * 24 * 3600;

    // Stores under `folder` (the application's cache folder's "url_images" when empty).
    explicit UrlImageCache(QString folder = {});
    ~UrlImageCache();
    UrlImageCache(const UrlImageCache&) = delete;
    UrlImageCache& operator=(const UrlImageCache&) = delete;

    static UrlImageCache& instance();

    static Choice choose(const QString& url, int cacheDays);

    // The stored bytes of `url` while they are fresh.
    std::optional<QByteArray> cached(const QString& url, int cacheDays);
    // The stored bytes, else the body of a successful download (then stored). Views loading the
    // same picture at once share one request. None for a failure (logged without the query).
    QCoro::Task<std::optional<QByteArray>> load(QString url, int cacheDays, Progress progress = {});
    // A download that bypasses the stores: up to `attempts` tries, `retryDelayMs` apart.
    QCoro::Task<std::optional<QByteArray>> fetch(QString url, int attempts = 1, int retryDelayMs = 0,
                                                 Progress progress = {});

    QNetworkAccessManager* manager();
    QNetworkDiskCache* store(const QString& name);
    const QString& folder() const { return _folder; }

private:
    QCoro::Task<std::optional<QByteArray>> _download(QString url, Progress progress);
    void _keep(const Choice& choice, const QByteArray& bytes);

    QString _folder;
    QPointer<QNetworkAccessManager> _manager;
    std::map<QString, QPointer<QNetworkDiskCache>> _stores;
    QHash<QString, std::shared_ptr<PendingImageDownload>> _pending;
    Lifetime _life;
};
