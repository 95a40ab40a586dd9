/*
 * Fetches a picture over http(s) and returns its body, or nothing on failure. Requests share one
 * lazily created network manager whose disk cache lies below the application's cache folder; the
 * coroutine waits for the reply to finish and then checks both the network error and the HTTP
 * status.
 */
#include "common/utils/media/network_image_loader.h"

#include "common/utils/logger/log.h"
#include "common/utils/media/asset_util.h"
#include "common/utils/media/local_file_access.h"
#include "common/utils/runtime/pending_wait.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPointer>

#include <memory>

namespace {

QNetworkAccessManager* manager() {
    // QPointer turns null when the manager is destroyed, so a later call would build a new one
    // rather than use a dangling pointer.
    static QPointer<QNetworkAccessManager> instance;
    if (!instance) {
        instance = new QNetworkAccessManager(QCoreApplication::instance());
        auto* cache = new QNetworkDiskCache(instance);
        cache->setCacheDirectory(LocalFileAccess::appCacheFolder() + QStringLiteral("/network_images"));
        instance->setCache(cache);
        // Goes at quit while the application still stands: left to go with the application's
        // children, its network thread would end after the application had gone.
        PendingWait::atEndAll(instance, [manager = instance] { manager->deleteLater(); });
    }
    return instance;
}

}  // namespace

QCoro::Task<std::optional<QByteArray>> NetworkImageLoader::load(QString url) {
    if (!isHttpUri(url)) {
        co_return std::nullopt;
    }
    QNetworkRequest request{QUrl(url)};
    // A cached copy is used even if it has expired; the network is asked when there is none.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    // Redirects are followed, except from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(manager()->get(request));
    co_await untilSignal(reply.get(), &QNetworkReply::finished);
    // An answer without a status reads as 0 and so counts as a failure below.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
        // Not the address: picture addresses may carry signed queries.
        Log::e(QStringLiteral("NetworkImageLoader: network error %1, status %2").arg(int(reply->error())).arg(status));
        co_return std::nullopt;
    }
    co_return reply->readAll();
}
