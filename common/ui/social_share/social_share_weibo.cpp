/*
 * Hands web pages and pictures to the Weibo SDK after making them fit its size limits. Both share
 * paths run alike: check that sharing is possible, get the bytes or the address, fill an SDK
 * struct and await the SDK call. A step that yields nothing ends the share with false before the
 * SDK is reached. shareImage uses shrinkToBytes for what it sends as bytes, while shareWebpage
 * passes its limits to getImageBytes.
 */
#include "common/ui/social_share/social_share_weibo.h"

#include "common/ui/social_share/social_share_sdk.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/logger/log.h"
#include "common/utils/media/image_util.h"
#include "common/utils/media/selected_file.h"
#include "common/utils/platform_import/platform_util.h"

#include <QBuffer>
#include <QImageReader>

#include <cmath>

QCoro::Task<bool> SocialShareWeibo::init() {
    if (PlatformUtil::isNativeMobile() && !_registered) {
        if (const auto registration = SocialShareSettings::current().weiboRegistration()) {
            // The SDK's answer becomes the flag, so a refused registration is tried again by the
            // next init and a successful one is not repeated.
            _registered = co_await SocialShareSdk::current()->registerApp(SocialShareApp::weibo, *registration);
        }
    }
    // Also true when registration was refused or the settings hold none; isRegistered tells
    // whether it succeeded.
    co_return true;
}

QCoro::Task<bool> SocialShareWeibo::isInstalled() {
    co_return co_await SocialShareSdk::current()->isInstalled(SocialShareApp::weibo);
}

std::optional<QByteArray> SocialShareWeibo::shrinkToBytes(const QByteArray& bytes, qint64 maxBytes) {
    // Bytes that already fit go back undecoded, so even data that is no picture passes here.
    if (bytes.size() <= maxBytes) {
        return bytes;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    const bool png = ImageUtil::isPngImage(bytes);
    QByteArray out = ImageUtil::encodeImageBytes(image, png, 90, 8);
    // Each pass scales by the square root of the missing ratio, a little more to be sure.
    for (int pass = 0; out.size() > maxBytes && pass < 12 && image.width() > 1 && image.height() > 1; ++pass) {
        // Encoded size roughly follows the pixel count, hence the root. With 7969176 bytes against
        // a limit of 1992294 the ratio is 0.25, its root 0.5 and the scale 0.45, so a width of
        // 4000 becomes 1800.
        const double scale = std::sqrt(static_cast<double>(maxBytes) / static_cast<double>(out.size())) * 0.9;
        const int width = std::max(1, static_cast<int>(std::lround(image.width() * scale)));
        image = ImageUtil::resizeImage(image, std::nullopt, width);
        out = ImageUtil::encodeImageBytes(image, png, 90, 8);
    }
    // The loop also stops after 12 passes or at a side of one pixel, so the size is tested once
    // more.
    if (out.size() > maxBytes) {
        return std::nullopt;
    }
    return out;
}

QCoro::Task<bool> SocialShareWeibo::shareWebpage(SocialShareWebpage webpage, ShareMethodEnum) {
    // Departure: false where the platform has no Weibo, not true: a desktop share would answer true with nothing
    // shared and nothing told.
    if (!checkPlatform()) {
        co_return false;
    }
    ImageBytesOptions options;
    options.defaultImage = LocaleMessages::get(LocaleKey::logoUrl(), QString());
    options.maxSize = kThumbnailMaxBytes;
    options.width = kThumbnailSide;
    options.height = kThumbnailSide;
    const auto thumbnail = co_await getImageBytes(webpage.thumbnail, options);
    if (!thumbnail || thumbnail->isEmpty()) {
        co_return false;
    }
    SdkWebpageShare share;
    share.title = webpage.title.value_or(LocaleMessages::get(LocaleKey::appTitle()));
    share.description = webpage.description.value_or(LocaleMessages::get(LocaleKey::appSubtitle()));
    share.thumbnailBytes = *thumbnail;
    share.url = webpage.data;
    co_await SocialShareSdk::current()->shareWebpage(SocialShareApp::weibo, share);
    // True means the SDK call was awaited without an exception; its outcome is not read.
    co_return true;
}

QCoro::Task<bool> SocialShareWeibo::shareImage(SocialShareImage image, ShareMethodEnum) {
    if (!co_await check()) {
        co_return false;
    }
    const auto file = co_await SelectedFile::fromAny(image.data);
    if (!file) {
        co_return false;
    }
    SdkImageShare share;
    share.text = image.title.value_or(LocaleMessages::get(LocaleKey::appTitle()));
    const qint64 size = SelectedFileExtension::localFileSize(*file);
    // A file of 100 bytes goes as bytes, 101 to 10485759 by address, 10485760 as bytes again.
    // shrinkToBytes leaves the small one as it is and re-encodes the large one.
    if (size < kAddressMinBytes || size > kAddressMaxBytes) {
        const auto bytes = co_await file->getBytes();
        if (!bytes || bytes->isEmpty()) {
            co_return false;
        }
        share.bytes = shrinkToBytes(*bytes, kPictureMaxBytes);
        if (!share.bytes) {
            Log::w(QStringLiteral("SocialShareWeibo: the picture cannot be made small enough"));
            co_return false;
        }
    } else {
        share.fileUrl = SelectedFileExtension::fullPathUri(*file);
    }
    co_await SocialShareSdk::current()->shareImage(SocialShareApp::weibo, share);
    co_return true;
}
