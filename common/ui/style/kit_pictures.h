#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <optional>

// The pictures the kit's views show, by their asset names.
enum class KitPicture {
    close,       // assets/images/close.png: the close cross of dialogs
    checked,     // assets/images/checked.png: the tick of a chosen row
    success,     // assets/images/true.png: the success dialog's picture
    empty,       // assets/images/empty.png: nothing to show
    notNetwork,  // assets/images/not_network.png: the network failed
};

// Each picture comes from the application's assets when the bundle holds it, else it is drawn in
// the same spirit from the icon font, so the kit looks finished without the bundle (tests, tools).
class KitPictures {
public:
    static QString assetPath(KitPicture picture);
    // The picture covering `size` (cropped to it when the proportions differ); one-colour pictures
    // (close, checked) are tinted with `tint` when it is given.
    static QPixmap pixmap(KitPicture picture, QSize size, std::optional<QColor> tint = std::nullopt,
                          qreal devicePixelRatio = 1.0);
};
