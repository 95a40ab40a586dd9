/*
 * Turns loosely typed icon sources into widgets and picture references into loadable sources. The
 * widget side goes by the exact type held in the variant: a text is left to a UrlImage to load,
 * while pictures, glyphs and icons are turned into an image first and shown through one shared
 * helper. The source side works in two steps, first describing where a picture comes from as a
 * plain comparable value, later loading that value to a decoded image.
 */
#include "common/ui/medias/image_view/image_widget.h"

#include "common/ui/icons/material_icons.h"
#include "common/ui/medias/image_view/image_loading.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/medias/image_view/url_image_cache.h"
#include "common/utils/media/asset_util.h"
#include "common/utils/media/icon_util.h"

#include <QIcon>
#include <QPixmap>
#include <QWidget>

namespace {

constexpr int kIconSide = 28;

// Shows a picture that is already in memory, with darkening switched off. Only the width is set,
// so callers that need a square fix the size themselves.
UrlImage* pictureView(const QImage& image, std::optional<QColor> color, QWidget* parent) {
    UrlImageOptions options;
    options.color = color;
    options.width = kIconSide;
    options.darkenMode = false;
    auto* view = new UrlImage(options, parent);
    view->showImage(image);
    return view;
}

}  // namespace

// `darkenMode` has an effect on texts only; the other kinds are shown without darkening. The
// result is nullptr for a source of no known kind, so callers must check it.
QWidget* imageWidget(const QVariant& source, std::optional<QColor> color, std::optional<bool> darkenMode, QWidget* parent) {
    if (!source.isValid() || source.isNull()) {
        return nullptr;
    }
    const QMetaType type = source.metaType();
    if (type == QMetaType::fromType<QString>()) {
        UrlImageOptions options;
        options.url = source.toString();
        options.color = color;
        options.darkenMode = darkenMode;
        options.width = kIconSide;
        options.showProgress = true;
        options.fit = BoxFit::cover;
        options.cacheDays = 7;
        return new UrlImage(options, parent);
    }
    if (type == QMetaType::fromType<QImage>()) {
        return pictureView(source.value<QImage>(), color, parent);
    }
    if (type == QMetaType::fromType<QPixmap>()) {
        return pictureView(source.value<QPixmap>().toImage(), color, parent);
    }
    if (type == QMetaType::fromType<IconGlyph>()) {
        const IconImageSource glyph(source.value<IconGlyph>(), kIconSide);
        // Drawn at a ratio of 2 to stay sharp on dense screens. The glyph's own colour steps in
        // when none is given, so the view always gets a tint here.
        auto* view = pictureView(glyph.toImage(2.0), color.value_or(glyph.color()), parent);
        view->setFixedSize(kIconSide, kIconSide);
        return view;
    }
    if (type == QMetaType::fromType<MaterialIcon>()) {
        // Without a colour the grey is drawn into the glyph itself and the view gets no tint.
        const QPixmap glyph = MaterialIcons::pixmap(source.value<MaterialIcon>().name, kIconSide,
                                                    color.value_or(QColor(0x9E, 0x9E, 0x9E)), 2.0);
        auto* view = pictureView(glyph.toImage(), color, parent);
        view->setFixedSize(kIconSide, kIconSide);
        return view;
    }
    if (type == QMetaType::fromType<QIcon>()) {
        // At ratio 2 this asks the icon for up to 56 x 56 device pixels for a 28 x 28 view.
        const QImage picture = source.value<QIcon>().pixmap(QSize(kIconSide, kIconSide), 2.0).toImage();
        auto* view = pictureView(picture, color, parent);
        view->setFixedSize(kIconSide, kIconSide);
        return view;
    }
    // Comes last, as it tests for convertibility and not for one exact type. The widget is handed
    // back as it is: it is not moved to `parent`, and colour and size are left alone. An object
    // that is not a widget falls through to nullptr.
    if (source.canConvert<QObject*>()) {
        if (auto* widget = qobject_cast<QWidget*>(source.value<QObject*>())) {
            return widget;
        }
    }
    return nullptr;
}

QWidget* iconWidget(const QVariant& source, std::optional<QColor> color, std::optional<bool> darkenMode, QWidget* parent) {
    return imageWidget(source, color, darkenMode, parent);
}

// The order of the tests decides: empty first, then assets, and whatever is left counts as a web
// address. Asset sources keep the default `cacheDays` of 7 whatever was passed in, so two sources
// for the same asset compare equal.
UrlImageSource urlImageProvider(const QString& reference, int cacheDays, const QString& defaultAsset) {
    if (reference.isEmpty()) {
        return {.kind = UrlImageSource::Kind::asset,
                .path = defaultAsset.isEmpty() ? QStringLiteral("assets/images/logo.png") : defaultAsset};
    }
    if (isAssets(reference)) {
        return {.kind = UrlImageSource::Kind::asset, .path = reference};
    }
    const UrlImageCache::Choice choice = UrlImageCache::choose(reference, cacheDays);
    return {.kind = UrlImageSource::Kind::network,
            .path = reference,
            .storeName = choice.storeName,
            .cacheKey = choice.key,
            .cacheDays = cacheDays};
}

// `source` is taken by value because the coroutine may outlive the caller's object. An asset is
// rendered at once without suspending; a web picture waits for its bytes and then for the worker
// that decodes them.
QCoro::Task<QImage> loadUrlImageSource(UrlImageSource source, qreal dpr) {
    if (source.kind == UrlImageSource::Kind::asset) {
        co_return ImageLoading::renderAsset(source.path, QSizeF(), dpr);
    }
    // The cache is asked by address and days; the store name and key in `source` are not used
    // here.
    QCoro::Task<std::optional<QByteArray>> loading = UrlImageCache::instance().load(source.path, source.cacheDays);
    const std::optional<QByteArray> bytes = co_await std::move(loading);
    if (!bytes) {
        co_return QImage();
    }
    // No target size is passed, so the picture is decoded at its full size. Bytes that do not
    // decode give a null image, the same result as a failed load.
    QCoro::Task<QImage> decoding = ImageLoading::decode(*bytes);
    co_return co_await std::move(decoding);
}
