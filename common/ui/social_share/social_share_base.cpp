/*
 * Holds the rules the application adapters share: which methods a kind of content offers, the
 * names shown in messages, and the gate in front of a share. An adapter awaits check() before it
 * builds anything for its SDK. That gate calls back into the adapter's own isInstalled() and
 * init(), so each adapter decides what these two mean.
 */
#include "common/ui/social_share/social_share_base.h"

#include "common/utils/locale/kit_texts.h"
#include "common/utils/logger/log.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/ui/toast/toast_utils.h"

// not a catalogue text: the message of a developer's error, never shown to a user.
UnimplementedShareError::UnimplementedShareError() : std::logic_error("未实现的方法") {}

QList<ShareMethodEnum> getShareActions(ShareMediaEnum media) {
    switch (media) {
    case ShareMediaEnum::url:
        return {ShareMethodEnum::copyLink};
    case ShareMediaEnum::image:
    case ShareMediaEnum::pageImage:
        return {ShareMethodEnum::savePicture};
    }
    // Reached only by a value outside the enumerators; an empty list then offers nothing.
    return {};
}

QString SocialShareBase::appName() const {
    switch (_app) {
    case SocialShareApp::weChat:
        return KitText::shareAppWeChat.text();
    case SocialShareApp::qq:
        return QStringLiteral("QQ");
    case SocialShareApp::weibo:
        return KitText::shareAppWeibo.text();
    }
    return {};
}

bool SocialShareBase::checkPlatform() {
    if (!PlatformUtil::isNativeMobile()) {
        ToastUtils::error(KitText::shareUnsupportedPlatform.text());
        return false;
    }
    return true;
}

QCoro::Task<bool> SocialShareBase::check() {
    if (!checkPlatform()) {
        co_return false;
    }
    // Asked before init(), so an adapter must be able to answer while its registration is still
    // unfinished. Stopping here also keeps the init() toast from naming an application the user
    // does not have.
    if (!co_await isInstalled()) {
        Log::d(QStringLiteral("未安装应用: ") + appName());
        co_return false;
    }
    if (!co_await init()) {
        ToastUtils::error(KitText::shareInitFailed.text() + appName());
        co_return false;
    }
    co_return true;
}
