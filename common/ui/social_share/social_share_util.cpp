/*
 * Routes every share from the user's choice to the code that carries it out. A sheet is built from
 * the list of targets and returns the chosen method; shareWebpage and shareImage then switch on
 * it, passing the social methods to an adapter and handling copying and saving here. Adapters are
 * created on demand and kept in the ServiceRegistry, so all callers share one per application.
 * Work nobody waits for is started through startGuarded with a name.
 */
#include "common/ui/social_share/social_share_util.h"

#include "common/ui/dialog/show_dialog.h"
#include "common/ui/medias/gallery/gallery_share.h"
#include "common/ui/social_share/share_moment_dialog.h"
#include "common/ui/social_share/social_share_qq.h"
#include "common/ui/social_share/social_share_wechat.h"
#include "common/ui/social_share/social_share_weibo.h"
#include "common/ui/style/kit_style.h"
#include "common/utils/clipboard/clipboard_util.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/logger/log.h"
#include "common/utils/media/image_util.h"
#include "common/utils/media/selected_file.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "common/ui/toast/toast_utils.h"

// The registry owns the map, so the returned reference and the adapters in it live only as long as
// that entry.
SocialShareUtil::Apps& SocialShareUtil::apps() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    if (auto* kept = registry.find<Apps>()) {
        return *kept;
    }
    return *registry.put<Apps>(std::make_shared<Apps>());
}

namespace {

// The gallery's share button: the picture's share sheet.
class GallerySocialShare : public GalleryShareService {
public:
    void showShareImageDialog(const SelectedFile& picture) override {
        // The interface returns nothing, so the sheet runs on by itself. The picture is copied
        // into the QVariant because the task can outlast the caller's reference.
        startGuarded(SocialShareUtil::showShareImageDialog(QVariant::fromValue(picture)),
                     QStringLiteral("SocialShareUtil.showShareImageDialog"));
    }
};

}  // namespace

void SocialShareUtil::init() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    // A sharing service registered earlier is kept, so a replacement has to be in place before
    // this runs.
    if (registry.find<GalleryShareService>() == nullptr) {
        registry.put<GalleryShareService>(std::make_shared<GallerySocialShare>());
    }
    if (PlatformUtil::isNativeMobile()) {
        // On first use wechat() has already started an init() through getApp; this second call
        // joins that registration if it is still running.
        startGuarded(wechat()->init(), QStringLiteral("SocialShareUtil.init"));
    }
}

SocialShareBase* SocialShareUtil::getApp(SocialShareApp app) {
    auto& adapters = apps().adapters;
    if (const auto found = adapters.find(app); found != adapters.end()) {
        return found->second.get();
    }
    std::shared_ptr<SocialShareBase> adapter;
    // There is no default adapter: a new SocialShareApp value needs a case here, otherwise the
    // null pointer is used below.
    switch (app) {
    case SocialShareApp::weChat:
        adapter = std::make_shared<SocialShareWechat>();
        break;
    case SocialShareApp::qq:
        adapter = std::make_shared<SocialShareQQ>();
        break;
    case SocialShareApp::weibo:
        adapter = std::make_shared<SocialShareWeibo>();
        break;
    }
    // Stored before init() starts, because the task runs at once up to its first suspension: a
    // getApp call made meanwhile finds this adapter instead of building a second one. The map
    // keeps ownership and callers get a plain pointer.
    adapters[app] = adapter;
    startGuarded(adapter->init(), QStringLiteral("SocialShareUtil.getApp"));
    return adapter.get();
}

SocialShareWechat* SocialShareUtil::wechat() {
    // The cast relies on getApp filing a SocialShareWechat under weChat; the two must change
    // together. The same holds for qq() and weibo().
    return static_cast<SocialShareWechat*>(getApp(SocialShareApp::weChat));
}

SocialShareQQ* SocialShareUtil::qq() {
    return static_cast<SocialShareQQ*>(getApp(SocialShareApp::qq));
}

SocialShareWeibo* SocialShareUtil::weibo() {
    return static_cast<SocialShareWeibo*>(getApp(SocialShareApp::weibo));
}

QList<ShareActionItem> SocialShareUtil::fullShareList() {
    // Built anew on each call, so the labels follow a change of language.
    return {
        {QStringLiteral("assets/images/share_wechat.png"), ShareMethodEnum::wechat, KitText::shareWechat.text()},
        {QStringLiteral("assets/images/share_moments.png"), ShareMethodEnum::weChatMoments,
         KitText::shareMoments.text()},
        {QStringLiteral("assets/images/share_qq.png"), ShareMethodEnum::qq, QStringLiteral("QQ")},
        {QStringLiteral("assets/images/share_qqzones.png"), ShareMethodEnum::qqZones,
         KitText::shareQzone.text()},
        {QStringLiteral("assets/images/share_weibo.png"), ShareMethodEnum::weibo, KitText::shareWeibo.text()},
        {QStringLiteral("assets/images/share_savePicture.png"), ShareMethodEnum::savePicture,
         KitText::shareSavePicture.text()},
        {QStringLiteral("assets/images/share_tomoments.png"), ShareMethodEnum::inApp,
         KitText::shareToMoment.text()},
        {QStringLiteral("assets/images/share_copylink.png"), ShareMethodEnum::copyLink,
         KitText::shareCopyLink.text()},
    };
}

QList<ShareActionItem> SocialShareUtil::makeActionList(const QList<ShareMethodEnum>& methods) {
    const QList<ShareActionItem> table = fullShareList();
    QList<ShareActionItem> rows;
    // The outer loop runs over the methods, so the caller's order wins over the table's:
    // {copyLink, none, savePicture} gives the copy row, then the save row, as none has no entry. A
    // method listed twice gives two rows.
    for (ShareMethodEnum method : methods) {
        for (const ShareActionItem& item : table) {
            if (item.method == method) {
                rows.append(item);
                break;
            }
        }
    }
    return rows;
}

QCoro::Task<bool> SocialShareUtil::shareWebpage(SocialShareWebpage webpage, ShareMethodEnum method) {
    switch (method) {
    case ShareMethodEnum::none:
    case ShareMethodEnum::savePicture:
        co_return false;
    case ShareMethodEnum::wechat:
    case ShareMethodEnum::weChatMoments:
        // Chat and Moments share one adapter; the method goes along so that the adapter can choose
        // the scene.
        co_return co_await wechat()->shareWebpage(std::move(webpage), method);
    case ShareMethodEnum::qq:
    case ShareMethodEnum::qqZones:
        co_return co_await qq()->shareWebpage(std::move(webpage), method);
    case ShareMethodEnum::weibo:
        co_return co_await weibo()->shareWebpage(std::move(webpage), method);
    case ShareMethodEnum::inApp:
        // Thrown inside a coroutine, so the error reaches the caller when the task is awaited, not
        // at the call.
        throw UnimplementedShareError();
    case ShareMethodEnum::copyLink:
        copyLink(webpage.data);
        co_return true;
    }
    co_return false;
}

QCoro::Task<bool> SocialShareUtil::shareImage(SocialShareImage image, ShareMethodEnum method) {
    switch (method) {
    case ShareMethodEnum::none:
    case ShareMethodEnum::copyLink:
        co_return false;
    case ShareMethodEnum::wechat:
    case ShareMethodEnum::weChatMoments:
        co_return co_await wechat()->shareImage(std::move(image), method);
    case ShareMethodEnum::qq:
    case ShareMethodEnum::qqZones:
        co_return co_await qq()->shareImage(std::move(image), method);
    case ShareMethodEnum::weibo:
        co_return co_await weibo()->shareImage(std::move(image), method);
    case ShareMethodEnum::inApp:
        throw UnimplementedShareError();
    case ShareMethodEnum::savePicture: {
        const auto file = co_await SelectedFile::fromAny(image.data);
        if (!file) {
            co_return false;
        }
        // Bytes that cannot be read become an empty array, and saveImage is still called with the
        // path.
        const QByteArray bytes = (co_await file->getBytes()).value_or(QByteArray());
        co_return co_await ImageUtil::saveImage(file->fullPath(), bytes);
    }
    }
    co_return false;
}

// setText runs before the test for emptiness, so an empty text still goes to the clipboard; it
// just brings no toast and gives false.
bool SocialShareUtil::copyLink(const QString& text) {
    // A copy the clipboard did not keep is only logged (by the clipboard); there is nothing to tell,
    // nor when the clipboard holds nothing afterwards (an empty text).
    if (!ClipboardUtil::setText(text) || text.isEmpty()) {
        return false;
    }
    copyLinkCallBack();
    return true;
}

void SocialShareUtil::copyLinkCallBack() {
    ToastUtils::success(KitText::shareCopySuccess.text());
}

QCoro::Task<std::optional<OperationValue<ShareUrlAction>>> SocialShareUtil::showShareMomentDialog(QList<ShareActionItem> items) {
    BottomDialogOptions options;
    options.initialRateSize = 0.5;
    options.name = QStringLiteral("ShareMomentDialog");
    // The builder owns the items because it runs inside the dialog code, after this function's own
    // list has been moved from. It hands the closer to the sheet, which is how the choice comes
    // back as the result below.
    DialogContentBuilder builder = [items = std::move(items)](const DialogContext& context) -> QWidget* {
        return new ShareMomentDialog(items, context.closer);
    };
    const QVariant result = co_await showBottomDialog(std::move(builder), std::move(options));
    co_return operationValueOf<ShareUrlAction>(result);
}

QCoro::Task<std::optional<bool>> SocialShareUtil::showShareImageDialog(QVariant picture) {
    // Read before the sheet opens, so an unreadable picture ends here and the user is never asked
    // about it.
    const auto file = co_await SelectedFile::fromAny(picture);
    if (!file) {
        co_return std::nullopt;
    }
    QList<ShareActionItem> rows = makeActionList(getShareActions(ShareMediaEnum::image));
    const auto chosen = co_await showShareMomentDialog(std::move(rows));
    // Closing the sheet without a result and a result without a value are treated alike.
    if (!chosen || !chosen->value) {
        co_return false;
    }
    SocialShareImage image;
    // Passes on the file already read, not the original source, so the share works from the same
    // picture that was checked above.
    image.data = QVariant::fromValue(*file);
    // Not awaited: the true below reports that a target was chosen, not that the share succeeded.
    startGuarded(shareImage(std::move(image), chosen->value->action), QStringLiteral("SocialShareUtil.shareImage"));
    co_return true;
}
