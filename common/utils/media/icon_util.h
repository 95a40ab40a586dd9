#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <optional>
#include <variant>

// The built-in glyphs an icon text can fall back to.
enum class IconGlyph { homeSharp, accountBox };

// A picture drawn from a built-in glyph. Equal when glyph and size are equal; it is its own cache key.
class IconImageSource {
public:
    IconImageSource(IconGlyph icon, int size);

    IconGlyph icon() const { return _icon; }
    double scale() const { return _scale; }
    int size() const { return _size; }
    QColor color() const { return _color; }

    const IconImageSource& obtainKey() const { return *this; }
    // The glyph drawn in its colour on a transparent square of `size` logical pixels.
    QImage toImage(qreal devicePixelRatio = 1.0) const;

    bool operator==(const IconImageSource& other) const { return _icon == other._icon && _size == other._size; }

private:
    IconGlyph _icon;
    double _scale = 1.0;
    int _size;
    QColor _color;
};

// A picture fetched from a web address through the image cache.
struct NetworkImageSource {
    QString url;
    double scale = 1.0;
    bool operator==(const NetworkImageSource&) const = default;
};

// A picture among the application's assets ("assets/...").
struct AssetImageSource {
    QString assetPath;
    bool operator==(const AssetImageSource&) const = default;
};

using IconSource = std::variant<NetworkImageSource, AssetImageSource, IconImageSource>;

// The picture of an icon text: a web address, an asset, or a glyph for anything else.
class IconUtil {
public:
    // A glyph of `icon` (the sharp home glyph by default), `size` truncated (48 by default).
    static IconSource getImageSource(const QString& text, std::optional<IconGlyph> icon = std::nullopt,
                                     std::optional<double> size = std::nullopt);
    static IconSource getImageSourceDefault(const QString& text, std::optional<double> size);
    static IconSource userIcon(const QString& text);
    static IconSource memberIcon(const QString& uri, std::optional<double> size);
};
