#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

// A glyph of the Material icon font by its name ("home", "error").
struct MaterialIcon {
    QString name;
    bool operator==(const MaterialIcon&) const = default;
};

// Icon-sized views of any kind of icon source, and image sources for backgrounds.

// What `imageWidget` makes of `source`, 28 pixels wide:
//  - a text: a UrlImage of that reference (height unset, download ring, cover fit, 7 days' cache);
//  - a QImage or QPixmap: that picture, tinted, cover fit;
//  - an IconGlyph: the glyph, 28 square, in the colour (its own grey without one);
//  - a MaterialIcon: the font's glyph, 28 square, in the colour (grey without one);
//  - a QIcon: its picture at 28, in the colour;
//  - a QWidget*: that view unchanged;
//  - anything else: nullptr.
QWidget* imageWidget(const QVariant& source, std::optional<QColor> color, std::optional<bool> darkenMode,
                     QWidget* parent = nullptr);
// The same as imageWidget.
QWidget* iconWidget(const QVariant& source, std::optional<QColor> color = std::nullopt,
                    std::optional<bool> darkenMode = std::nullopt, QWidget* parent = nullptr);

// An image source for backgrounds and decorations: an asset, or a web picture with the store and
// key it is cached under.
struct UrlImageSource {
    enum class Kind { asset, network };
    Kind kind = Kind::asset;
    QString path;
    // For network sources: the store and key (the default store and the address when days <= 0).
    QString storeName = {};
    QString cacheKey = {};
    int cacheDays = 7;
    bool operator==(const UrlImageSource&) const = default;
};

// A missing or empty reference gives `defaultAsset` (else "assets/images/logo.png"); "assets/..."
// gives that asset; anything else is taken as a web address. Local paths are not recognised.
UrlImageSource urlImageProvider(const QString& reference, int cacheDays = 7, const QString& defaultAsset = {});
// The picture of a source at its own size (assets at `dpr`); null when it cannot be had.
QCoro::Task<QImage> loadUrlImageSource(UrlImageSource source, qreal dpr = 1.0);
