/*
 * Shares pages and pictures through the WeChat SDK and receives what WeChat sends back. init()
 * registers the application, lets concurrent callers join one attempt, and subscribes to responses
 * only after success. Both share methods pass check() first and then send picture data as bytes. A
 * response travels from wechatResponse to setWechatExtinfo, which stores its extra message and
 * opens it as a route only if the application knows that route.
 */
#include "common/ui/social_share/social_share_wechat.h"

#include "common/utils/event/event_bus.h"
#include "common/utils/logger/log.h"
#include "common/utils/media/selected_file.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/pending_wait.h"
#include "common/ui/router/route_map_base.h"

namespace {

// Whether `text` opens one of the application's own routes: another application's message must
// never steer the navigation anywhere else.
bool namesAppRoute(const QString& text) {
    const RouteMapBase* routes = RouteMapBase::instance();
    // Without a route map nothing can be confirmed as a route, so the message is refused.
    if (routes == nullptr) {
        return false;
    }
    // Only the part before the first "?" is compared, and it must equal a page name exactly:
    // "/join?id=7" is looked up as "/join".
    const QString path = text.section(u'?', 0, 0);
    for (const RoutePage& page : routes->pages()) {
        if (page.name == path) {
            return true;
        }
    }
    return false;
}

}  // namespace

int SocialShareWechat::sceneOf(ShareMethodEnum method) {
    // Every method other than Moments counts as a chat.
    return method == ShareMethodEnum::weChatMoments ? 1 : 0;
}

QCoro::Task<bool> SocialShareWechat::init() {
    if (!PlatformUtil::isNativeMobile() || _registered) {
        co_return _registered;
    }
    if (_registering) {
        // Join the registration under way rather than register twice.
        co_await untilSignal(this, &SocialShareWechat::registrationEnded);
        co_return _registered;
    }
    // Set before the first suspension, so an init() that arrives while the SDK is working takes
    // the joining branch above.
    _registering = true;
    // Held locally so that the SDK which registered is also the one subscribed to after the wait.
    const std::shared_ptr<SocialShareSdk> sdk = SocialShareSdk::current();
    // Set whatever the registration brings, as isInstalled() only needs an init() to have come
    // this far.
    _hasSdk = true;
    bool registered = false;
    std::exception_ptr error;
    try {
        if (const auto registration = SocialShareSettings::current().wechatRegistration()) {
            registered = co_await sdk->registerApp(SocialShareApp::weChat, *registration);
        }
    } catch (...) {
        // Kept rather than thrown at once: leaving here would skip the reset and the signal below,
        // and callers that joined would wait forever. They see false, while the caller that
        // started the attempt gets the error.
        error = std::current_exception();
    }
    _registered = registered;
    if (_registered) {
        // The handler captures this adapter, so the adapter has to outlive the SDK's use of it.
        sdk->subscribeResponses([this](const SdkResponse& response) { wechatResponse(response); });
    }
    // Cleared before the signal, so code woken by it that calls init() after a failure starts a
    // new attempt instead of waiting for a signal already sent.
    _registering = false;
    Q_EMIT registrationEnded();
    if (error) {
        std::rethrow_exception(error);
    }
    co_return _registered;
}

QCoro::Task<bool> SocialShareWechat::isInstalled() {
    // check() asks this before its own init(), so it depends on the init() that getApp starts when
    // it makes the adapter; without one the answer is false.
    if (!_hasSdk) {
        co_return false;
    }
    _installed = co_await SocialShareSdk::current()->isInstalled(SocialShareApp::weChat);
    co_return _installed;
}

QCoro::Task<std::optional<WeChatImage>> SocialShareWechat::getWeChatImage(QVariant source, std::optional<int> width,
                                                                          std::optional<int> height) {
    const auto bytes = co_await getImageBytes(source, ImageBytesOptions{{}, width, height, std::nullopt});
    // Empty bytes count as no picture, so callers have one case to test.
    if (!bytes || bytes->isEmpty()) {
        co_return std::nullopt;
    }
    co_return WeChatImage{*bytes};
}

QCoro::Task<bool> SocialShareWechat::shareWebpage(SocialShareWebpage webpage, ShareMethodEnum method) {
    if (!co_await check()) {
        co_return false;
    }
    SdkWebpageShare share;
    share.url = webpage.data;
    share.title = webpage.title.value_or(QString());
    share.description = webpage.description.value_or(QString());
    // The preview is optional: if it cannot be read, the page is shared without it.
    if (const auto thumbnail = co_await getWeChatImage(webpage.thumbnail, 240, 240)) {
        share.thumbnailBytes = thumbnail->bytes;
    }
    share.scene = sceneOf(method);
    share.compressThumbnail = true;
    // Waits for WeChat and counts a missing answer as not shared.
    co_return (co_await SocialShareSdk::current()->shareWebpage(SocialShareApp::weChat, share)).value_or(false);
}

QCoro::Task<bool> SocialShareWechat::shareImage(SocialShareImage image, ShareMethodEnum method) {
    if (!co_await check()) {
        co_return false;
    }
    const auto picture = co_await getWeChatImage(image.data);
    // Here the picture is the content itself, so failing to read it ends the share.
    if (!picture) {
        co_return false;
    }
    SdkImageShare share;
    share.bytes = picture->bytes;
    share.suffix = picture->suffix;
    share.title = image.title.value_or(QString());
    share.description = image.description.value_or(QString());
    share.scene = sceneOf(method);
    co_return (co_await SocialShareSdk::current()->shareImage(SocialShareApp::weChat, share)).value_or(false);
}

void SocialShareWechat::wechatResponse(const SdkResponse& response) {
    Log::d(QStringLiteral("wechatResponse: ") + response.toString());
    // Other responses are only logged. The two kinds let through are those where WeChat opens the
    // application with a message.
    if (response.kind == SdkResponse::Kind::showMessageFromWechat || response.kind == SdkResponse::Kind::launchFromWechat) {
        setWechatExtinfo(response.extMsg);
    }
}

void SocialShareWechat::setWechatExtinfo(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) {
        return;
    }
    Log::d(QStringLiteral("__wechatExtinfo: ") + *text);
    // Stored before the route test, so a message that is not a route is still kept, though it
    // opens nothing.
    _wechatExtinfo = *text;
    if (!namesAppRoute(*text)) {
        Log::w(QStringLiteral("wechatExtinfo: not a route of the application, ignored"));
        return;
    }
    // The whole text is sent, including the query that the route test left out.
    eventBus().fireRouteGate(*text);
}
