/*
 * Settles which reference and tint a view draws, and sorts a reference into its kind through a
 * chain of checks in which the first match decides.
 */
#include "common/ui/medias/image_view/url_image_kind.h"

#include "common/utils/media/asset_util.h"

ResolvedImageRef resolveImageRef(const QString& url, const QString& defaultUrl, std::optional<QColor> color,
                                 std::optional<QColor> defaultColor) {
    if (url.isEmpty()) {
        // The default tint belongs to the default picture: a non-empty url without a colour goes
        // out untinted, even when defaultColor is set.
        return {defaultUrl, color ? color : defaultColor};
    }
    return {url, color};
}

UrlImageKind classifyImageRef(const QString& reference) {
    if (reference.isEmpty()) {
        return UrlImageKind::empty;
    }
    // Comes before the plain asset and web checks, or an animation under assets would be classed
    // as an ordinary picture.
    if (isAnimationFile(reference)) {
        if (isAssets(reference)) {
            return UrlImageKind::animationAsset;
        }
        if (isHttpUri(reference)) {
            return UrlImageKind::animationWeb;
        }
        return UrlImageKind::animationOther;
    }
    if (isAssets(reference)) {
        return UrlImageKind::asset;
    }
    if (isHttpUri(reference)) {
        return UrlImageKind::web;
    }
    return UrlImageKind::local;
}
