/*
 * Turns a web page or a picture into the form the QQ SDK takes and hands it over. Both share
 * methods pass check() first, which runs isInstalled() and init() here, and then fill in an SDK
 * structure. A page goes with a web address for its preview, a picture as a local file. The
 * registered flag keeps a successful registration from being repeated.
 */
#include "common/ui/social_share/social_share_qq.h"

#include "common/ui/social_share/social_share_sdk.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/media/image_util.h"
#include "common/utils/media/selected_file.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/guarded_task.h"

QCoro::Task<bool> SocialShareQQ::init() {
    if (PlatformUtil::isNativeMobile() && !_registered) {
        // Without a valid registration, or when the SDK answers false, the flag stays false and
        // the next init() tries again.
        if (const auto registration = SocialShareSettings::current().qqRegistration()) {
            _registered = co_await SocialShareSdk::current()->registerApp(SocialShareApp::qq, *registration);
        }
    }
    co_return true;
}

QCoro::Task<bool> SocialShareQQ::isInstalled() {
    co_return co_await SocialShareSdk::current()->isInstalled(SocialShareApp::qq);
}

QCoro::Task<bool> SocialShareQQ::shareWebpage(SocialShareWebpage webpage, ShareMethodEnum method) {
    if (!co_await check()) {
        co_return false;
    }
    SdkWebpageShare share;
    // Without a usable preview address thumbnailUrl stays unset and the page is shared without a
    // picture.
    if (webpage.thumbnail.isValid() && !webpage.thumbnail.toString().isEmpty()) {
        share.thumbnailUrl = co_await ImageUtil::makeImageUri(webpage.thumbnail.toString());
    }
    share.title = webpage.title.value_or(LocaleMessages::get(LocaleKey::appTitle()));
    share.description = webpage.description.value_or(LocaleMessages::get(LocaleKey::appSubtitle()));
    // Both QQ methods arrive here and only the scene tells them apart: qqZones gives 1, qq gives
    // 0.
    share.scene = method == ShareMethodEnum::qqZones ? 1 : 0;
    share.url = webpage.data;
    startGuarded(SocialShareSdk::current()->shareWebpage(SocialShareApp::qq, share), QStringLiteral("SocialShareQQ.shareWebpage"));
    co_return true;
}

QCoro::Task<bool> SocialShareQQ::shareImage(SocialShareImage image, ShareMethodEnum) {
    if (!co_await check()) {
        co_return false;
    }
    const QString path = co_await getImageFile(image.data);
    if (path.isEmpty()) {
        co_return false;
    }
    SdkImageShare share;
    share.fileUrl = QUrl::fromLocalFile(path);
    // QQ takes pictures into chats only, also when the zone was chosen.
    share.scene = 0;
    // Awaited, unlike the web page, but the answer is not read: true means the call ended without
    // throwing.
    co_await SocialShareSdk::current()->shareImage(SocialShareApp::qq, share);
    co_return true;
}
