#pragma once

#include <QColor>
#include <QString>

#include <optional>

// Where the picture of an image reference comes from, decided by the reference's form.
enum class UrlImageKind {
    empty,           // nothing: a plain box in the tint
    animationAsset,  // an animation file among the assets
    animationWeb,    // an animation file at a web address
    animationOther,  // an animation path that is neither: shown as its text
    asset,           // a picture among the assets (a path under assets/)
    web,             // a picture at a web address, through the picture cache
    local,           // a local file (read only when LocalFileAccess allows it)
};

// The reference and the tint the view uses: `defaultUrl` (and, without a colour, `defaultColor`)
// stand in when `url` is missing or empty.
struct ResolvedImageRef {
    QString reference;
    std::optional<QColor> tint;
};

ResolvedImageRef resolveImageRef(const QString& url, const QString& defaultUrl, std::optional<QColor> color,
                                 std::optional<QColor> defaultColor);

// First match wins: empty, animation file (asset, web, other), asset, web address, local file.
UrlImageKind classifyImageRef(const QString& reference);
