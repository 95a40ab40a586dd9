/*
 * Lays a single picture over the whole of a rounded grey panel. Panel and picture share one side
 * length and one radius, so their edges and corners coincide; change them together.
 */
#include "app/page/widgets/user_icon_view.h"

#include "common/ui/medias/image_view/url_image.h"

UserIconView::UserIconView(const QString& iconUrl, QWidget* parent) : KitPanel(PaletteColor::c_grayF0, kRadius, parent) {
    setObjectName(QStringLiteral("userIcon"));
    setFixedSize(kSide, kSide);
    UrlImageOptions options;
    options.url = iconUrl;
    options.defaultUrl = QString::fromLatin1(defaultAvatarAsset);
    options.width = kSide;
    options.height = kSide;
    options.radius = kRadius;
    options.fit = BoxFit::cover;
    auto* picture = new UrlImage(options, this);
    picture->setGeometry(0, 0, kSide, kSide);
}
