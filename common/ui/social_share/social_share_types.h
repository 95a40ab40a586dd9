#pragma once

#include "common/utils/convert/enum_lookup.h"
#include "common/utils/operation/operation_value.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <stdexcept>

// The social applications shared to.
enum class SocialShareApp { weChat, qq, weibo };
QB_ENUM_NAMES(SocialShareApp, weChat, qq, weibo)

// What is shared: a web page, a picture, a picture of a page.
enum class ShareMediaEnum { url, image, pageImage };
QB_ENUM_NAMES(ShareMediaEnum, url, image, pageImage)

// How it is shared; 0 is a value no code offers.
enum class ShareMethodEnum { none = 0, wechat, weChatMoments, qq, qqZones, weibo, savePicture, inApp, copyLink };
QB_ENUM_NAMES(ShareMethodEnum, none, wechat, weChatMoments, qq, qqZones, weibo, savePicture, inApp, copyLink)

// How a new ledger member is added: without an invitation, by an invitation inside the application,
// or by a shared link.
enum class ShareTypeEnum { none, toLocalApp, toSocialPlatform };
QB_ENUM_NAMES(ShareTypeEnum, none, toLocalApp, toSocialPlatform)

// The payload of a share. `T` is the main datum: the page address of a web page, or the picture
// (anything SelectedFile::fromAny reads: a selected file, a local path, a web address, bytes).
template <typename T>
struct SocialShareDataBase {
    T data = {};
    std::optional<QString> title = std::nullopt;
    std::optional<QString> description = std::nullopt;
    // The preview picture of a web page (same kinds as a picture).
    QVariant thumbnail = {};
};
using SocialShareWebpage = SocialShareDataBase<QString>;
using SocialShareImage = SocialShareDataBase<QVariant>;

// One target of the share sheet.
struct ShareActionItem {
    QString icon;  // asset path
    ShareMethodEnum method = ShareMethodEnum::none;
    QString label;

    bool operator==(const ShareActionItem&) const = default;
};

// The choice made in the share sheet.
struct ShareUrlAction {
    ShareMethodEnum action = ShareMethodEnum::none;

    bool operator==(const ShareUrlAction&) const = default;
    QString toString() const { return enumText(action); }
};

// One row of the share-type sheet.
struct ShareTypeItem {
    ShareTypeEnum type = ShareTypeEnum::none;
    QString label;
};

// A share method that exists in the table but is not implemented ("未实现的方法").
class UnimplementedShareError : public std::logic_error {
public:
    UnimplementedShareError();
};

// The methods offered for a kind of content: copying the link of a web page, saving a picture. The
// social applications are added by the callers that want them (and only where they exist).
QList<ShareMethodEnum> getShareActions(ShareMediaEnum media);
