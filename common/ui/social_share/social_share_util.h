#pragma once

#include "common/ui/social_share/social_share_types.h"

#include <QList>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <optional>

class SocialShareBase;
class SocialShareQQ;
class SocialShareWechat;
class SocialShareWeibo;

// The one entry point of sharing: the adapters of the social applications (one each), the rows of
// the share sheet, and carrying out the method the user picked. On the desktop the social
// applications are unavailable; the sheet offers copying a page's link and saving a picture.
class SocialShareUtil {
public:
    // The adapters made so far, kept in the ServiceRegistry (made there on first use).
    struct Apps {
        std::map<SocialShareApp, std::shared_ptr<SocialShareBase>> adapters;
    };

    // Start-up: registers the image gallery's sharing (this sheet), and on Android and iOS starts the
    // WeChat adapter's registration.
    static void init();

    // The adapter of an application, made on first request with its init() started (not awaited).
    static SocialShareBase* getApp(SocialShareApp app);
    static SocialShareWechat* wechat();
    static SocialShareQQ* qq();
    static SocialShareWeibo* weibo();

    // Every share target in its order, with labels in the current language.
    static QList<ShareActionItem> fullShareList();
    // The targets of `methods`, in the order given; a method without a target is skipped.
    static QList<ShareActionItem> makeActionList(const QList<ShareMethodEnum>& methods);

    // Shares a web page; true when handed over (copyLink: always, once the address was put on the
    // clipboard).
    // Methods that do not apply give false; inApp throws UnimplementedShareError.
    static QCoro::Task<bool> shareWebpage(SocialShareWebpage webpage, ShareMethodEnum method);
    // Shares a picture; savePicture asks where to save it. Methods that do not apply give false;
    // inApp throws UnimplementedShareError.
    static QCoro::Task<bool> shareImage(SocialShareImage image, ShareMethodEnum method);

    // Copies the text; only a copy the clipboard reads back counts, and shows "复制成功" / "Copy
    // success". A copy the clipboard did not keep shows nothing and gives false.
    static bool copyLink(const QString& text);
    // Tells the user that the link is on the clipboard.
    static void copyLinkCallBack();

    // The share sheet with these targets over the current page (route "ShareMomentDialog"): the
    // chosen target as submit, or none when the sheet was closed without a choice.
    static QCoro::Task<std::optional<OperationValue<ShareUrlAction>>> showShareMomentDialog(QList<ShareActionItem> items);
    // The share sheet for a picture (saving it): none
    // when the picture cannot be read; otherwise true when a target was chosen (the share then runs
    // on without being awaited), false when not.
    static QCoro::Task<std::optional<bool>> showShareImageDialog(QVariant picture);

private:
    static Apps& apps();
};
