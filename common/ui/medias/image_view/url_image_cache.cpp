/*
 * Fetches pictures over HTTP and keeps them in named disk stores with an expiry time of their own.
 * load answers from the store when it can; otherwise it joins a download already running for the
 * same picture or starts one, stores the bytes and wakes everyone waiting. fetch goes straight to
 * the network with retries and neither reads nor fills the stores. Both end in _download, and all
 * stores hang on one lazily made network manager, so they go when it goes.
 */
#include "common/ui/medias/image_view/url_image_cache.h"

#include "common/ui/medias/image_view/image_loading.h"
#include "common/utils/image_cache/cache_manage_util.h"
#include "common/utils/logger/log.h"
#include "common/utils/media/asset_util.h"
#include "common/utils/media/local_file_access.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/pending_wait.h"
#include "common/utils/runtime/service_registry.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QUrl>

#include <memory>

namespace {

// The limit holds for each named store by itself, not for all of them together.
constexpr qint64 kStoreBytes = 200LL * 1024 * 1024;
// Qt counts this from the last bytes transferred, so a slow download that keeps moving is not
// stopped.
constexpr int kTransferTimeoutMs = 30000;

}  // namespace

// One download that several views wait for.
class PendingImageDownload : public QObject {
    Q_OBJECT
public:
    // Stays empty after a failed download, so it means something only once done is true.
    std::optional<QByteArray> result;
    bool done = false;
Q_SIGNALS:
    void progress(qint64 received, qint64 total);
    void finished();
};

UrlImageCache::UrlImageCache(QString folder) : _folder(std::move(folder)) {
    if (_folder.isEmpty()) {
        _folder = LocalFileAccess::appCacheFolder() + QStringLiteral("/url_images");
    }
}

UrlImageCache::~UrlImageCache() {
    // The application may have destroyed the manager already, in which case the pointer is null
    // and nothing happens. Otherwise its child stores go with it.
    delete _manager.data();
}

UrlImageCache& UrlImageCache::instance() {
    if (auto* cache = ServiceRegistry::instance().find<UrlImageCache>()) {
        return *cache;
    }
    return *ServiceRegistry::instance().put<UrlImageCache>(std::make_shared<UrlImageCache>());
}

UrlImageCache::Choice UrlImageCache::choose(const QString& url, int cacheDays) {
    // The default store, with the whole address as key, serves when no days are asked for, when no
    // manager exists for that number of days, or when the address yields no key.
    if (cacheDays > 0) {
        const ImageCacheManager* manager = CacheManageUtil::get(cacheDays);
        const std::optional<QString> key = CacheManageUtil::parseKey(url);
        if (manager != nullptr && key) {
            return {manager->name, manager->stalePeriodSeconds, *key};
        }
    }
    return {QString::fromLatin1(defaultStoreName), defaultStaleSeconds, url};
}

QNetworkAccessManager* UrlImageCache::manager() {
    if (!_manager) {
        _manager = new QNetworkAccessManager(QCoreApplication::instance());
        // Redirects are followed unless they lead from https back to http.
        _manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        _manager->setTransferTimeout(kTransferTimeoutMs);
        // Goes at quit while the application still stands: left to go with the application's
        // children, its network thread would end after the application had gone.
        PendingWait::atEndAll(_manager, [manager = _manager] { manager->deleteLater(); });
    }
    return _manager;
}

QNetworkDiskCache* UrlImageCache::store(const QString& name) {
    // Looking up a new name adds an empty slot, which is filled through the reference. That is
    // sound because manager() does not touch the map.
    auto& slot = _stores[name];
    if (!slot) {
        slot = new QNetworkDiskCache(manager());
        slot->setCacheDirectory(_folder + u'/' + name);
        slot->setMaximumCacheSize(kStoreBytes);
    }
    return slot;
}

std::optional<QByteArray> UrlImageCache::cached(const QString& url, int cacheDays) {
    const Choice choice = choose(url, cacheDays);
    QNetworkDiskCache* disk = store(choice.storeName);
    const QUrl key(choice.key);
    const QNetworkCacheMetaData meta = disk->metaData(key);
    if (!meta.isValid()) {
        return std::nullopt;
    }
    // An entry that expires exactly now counts as old. It is removed, so the caller downloads it
    // anew.
    if (meta.expirationDate().isValid() && meta.expirationDate() <= Clock::instance().now()) {
        disk->remove(key);
        return std::nullopt;
    }
    // The caller owns the device that the disk cache hands out, hence the unique_ptr.
    std::unique_ptr<QIODevice> data(disk->data(key));
    if (!data) {
        return std::nullopt;
    }
    return data->readAll();
}

void UrlImageCache::_keep(const Choice& choice, const QByteArray& bytes) {
    QNetworkDiskCache* disk = store(choice.storeName);
    QNetworkCacheMetaData meta;
    meta.setUrl(QUrl(choice.key));
    const QDateTime now = Clock::instance().now();
    meta.setLastModified(now);
    // The expiry comes from the chosen store and not from the server's headers; cached compares it
    // with the same clock.
    meta.setExpirationDate(now.addSecs(choice.staleSeconds));
    meta.setSaveToDisk(true);
    // The disk cache may decline an entry and return null. The bytes are then not kept, but those
    // waiting for them still get them.
    if (QIODevice* device = disk->prepare(meta)) {
        device->write(bytes);
        // insert completes the entry and takes over the device; bytes that were only written would
        // not be found later.
        disk->insert(device);
    }
}

QCoro::Task<std::optional<QByteArray>> UrlImageCache::load(QString url, int cacheDays, Progress progress) {
    if (!isHttpUri(url)) {
        co_return std::nullopt;
    }
    if (auto bytes = cached(url, cacheDays)) {
        co_return bytes;
    }
    const Choice choice = choose(url, cacheDays);
    // The store is part of the key, so one address asked for with two different stores is
    // downloaded twice. Addresses that share a store and a key share the first one's download.
    const QString pendingKey = choice.storeName + u'|' + choice.key;
    std::shared_ptr<PendingImageDownload> pending = _pending.value(pendingKey);
    if (!pending) {
        pending = std::make_shared<PendingImageDownload>();
        // Entered before the task starts, because a task that finished at once would otherwise
        // remove an entry that is not there yet and leave this one behind.
        _pending.insert(pendingKey, pending);
        const LifeToken life = _life.token();
        // The first view's download serves everyone waiting for this picture.
        auto report = [weak = std::weak_ptr<PendingImageDownload>(pending)](qint64 received, qint64 total) {
            if (auto p = weak.lock()) {
                Q_EMIT p->progress(received, total);
            }
        };
        // The lambda captures nothing and takes all it needs as parameters. Parameters are copied
        // into the coroutine, while captures would vanish with the lambda object at the end of
        // this block.
        auto task = [](UrlImageCache* self, LifeToken life, QString url, Choice choice, QString pendingKey,
                       std::shared_ptr<PendingImageDownload> pending, Progress report) -> QCoro::Task<void> {
            QCoro::Task<std::optional<QByteArray>> download = self->_download(url, report);
            std::optional<QByteArray> bytes = co_await std::move(download);
            // The cache may have gone during the download. Then self is left alone, but the
            // waiting views still get their result below.
            if (life.alive()) {
                if (bytes) {
                    self->_keep(choice, *bytes);
                }
                // Removed after a failure too, so the next load tries the network again.
                self->_pending.remove(pendingKey);
            }
            pending->result = std::move(bytes);
            // Result and flag are set before the signal, because those it wakes read them straight
            // away.
            pending->done = true;
            Q_EMIT pending->finished();
        };
        // Runs on its own; everyone waiting hears of its end through the signal.
        startGuarded(task(this, life, url, choice, pendingKey, pending, report), QStringLiteral("UrlImageCache.load"));
    }
    QMetaObject::Connection connection;
    if (progress) {
        connection = QObject::connect(pending.get(), &PendingImageDownload::progress, pending.get(), progress);
    }
    // A download that has already finished sends no further signal, and waiting for one would
    // never end.
    if (!pending->done) {
        co_await untilSignal(pending.get(), &PendingImageDownload::finished);
    }
    // From here on the caller's progress function is no longer called.
    QObject::disconnect(connection);
    // A copy: the task's return would move from an lvalue, and others share this result.
    std::optional<QByteArray> result = pending->result;
    co_return result;
}

QCoro::Task<std::optional<QByteArray>> UrlImageCache::fetch(QString url, int attempts, int retryDelayMs, Progress progress) {
    if (!isHttpUri(url)) {
        co_return std::nullopt;
    }
    // Zero or negative attempts still mean one try. Three attempts pause at most twice, since
    // there is no pause before the first. Every failure is tried again, a missing page included.
    for (int attempt = 1; attempt <= std::max(1, attempts); ++attempt) {
        if (attempt > 1 && retryDelayMs > 0) {
            co_await Clock::delay(retryDelayMs);
        }
        QCoro::Task<std::optional<QByteArray>> download = _download(url, progress);
        std::optional<QByteArray> bytes = co_await std::move(download);
        if (bytes) {
            co_return bytes;
        }
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QByteArray>> UrlImageCache::_download(QString url, Progress progress) {
    QNetworkRequest request{QUrl(url)};
    // Qt's own caching is kept out of it: the stores are read and filled by hand, under keys that
    // need not be the address.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // The manager owns its replies; this one is let go when done.
    QPointer<QNetworkReply> reply = manager()->get(request);
    if (progress) {
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, progress);
    }
    try {
        // The reply can be destroyed along with the manager during this wait, which is why it is
        // held by a QPointer and tested afterwards.
        co_await untilSignal(reply.data(), &QNetworkReply::finished);
    } catch (const LifetimeEnded&) {
        // The application quits: the download stops with the wait.
        if (reply) {
            reply->abort();
            // Deleted at once, since deleteLater would depend on an event loop that is about to
            // stop.
            delete reply.data();
        }
        // Passed on, so that the coroutines waiting for this one end as well.
        throw;
    }
    if (!reply) {
        co_return std::nullopt;
    }
    // The object lives until control returns to the event loop, so the reads below still work.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Without an HTTP answer the status attribute is missing and reads as 0, which counts as a
    // failure.
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
        Log::w(QStringLiteral("image download failed: %1, error %2, status %3")
                   .arg(ImageLoading::loggableAddress(url))
                   .arg(int(reply->error()))
                   .arg(status));
        co_return std::nullopt;
    }
    // An empty body with a good status is returned as empty bytes, which is a success and not the
    // same as nullopt.
    co_return reply->readAll();
}

#include "url_image_cache.moc"
