/*
 * Shows a member's picture as a rounded square, from an asset file or from the web. Assets are
 * read in the constructor, while web pictures arrive later through a coroutine that stores the
 * bytes and asks for a repaint. Painting picks the plain picture or a darkened copy by the current
 * theme and sends both through one cover-and-clip function.
 */
#include "app/page/widgets/member_icon_view.h"

#include "app/core/network_api/family/family_response_member.h"
#include "common/ui/medias/image_view/gray_filtered.h"
#include "common/ui/medias/image_view/url_image_cache.h"
#include "common/utils/media/asset_util.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>

MemberIconView::MemberIconView(const QString& source, std::optional<QColor> color, int size, QWidget* parent)
    : QWidget(parent), _source(source), _color(color), _size(size) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    AppTheme::listen(this, [this] { update(); });
    // A source that is neither a web address nor an asset loads nothing, which leaves just the
    // background colour, if there is one.
    if (isHttpUri(source)) {
        _loadNetworkImage();
    } else if (isAssets(source)) {
        // Only paths inside the assets folder resolve; anything else shows no picture.
        const QString file = assetFilePath(source);
        if (!file.isEmpty()) {
            _image.load(file);
        }
    }
}

void MemberIconView::_loadNetworkImage() {
    _loading = true;
    // The view, token and address are passed as parameters because a coroutine keeps its
    // parameters in its own frame; captures would be gone with the temporary lambda once it
    // suspends.
    startGuarded(
        [](MemberIconView* view, LifeToken life, QString url) -> QCoro::Task<void> {
            const std::optional<QByteArray> bytes = co_await life.guard(UrlImageCache::instance().load(url, MemberIconView::cacheDays));
            // Cleared whether or not bytes came, so a failed load also takes the progress arc
            // away.
            view->_loading = false;
            if (bytes) {
                view->_image.loadFromData(*bytes);
                // The dark copy derives from the picture, so it is dropped here and made again at
                // the next dark paint.
                view->_darkImage = QImage();
            }
            view->update();
        }(this, _life.token(), _source),
        QStringLiteral("MemberIconView"));
}

void paintCoverPicture(QPainter& painter, const QRectF& box, const QImage& picture, double radius,
                       const std::optional<QColor>& background) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    // Intersecting keeps any clip the caller has already set on the painter.
    painter.setClipPath(clip, Qt::IntersectClip);
    if (background) {
        painter.fillRect(box, *background);
    }
    if (!picture.isNull()) {
        // Cover: scale until both sides fill the box, then centre.
        const QSizeF scaled = QSizeF(picture.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        // A 200 by 100 picture in a 40 by 40 box at the origin scales to 80 by 40 and starts at x
        // = -20; the clip cuts 20 off each side.
        const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
                            scaled.width(), scaled.height());
        painter.drawImage(target, picture);
    }
    painter.restore();
}

void MemberIconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A member's picture is an image view's: the dark theme darkens it, the colour behind included.
    const AppTheme* theme = AppTheme::instance();
    if (theme != nullptr && theme->isDark()) {
        // Darkening runs once per loaded picture, and only if the dark theme ever paints it.
        if (_darkImage.isNull() && !_image.isNull()) {
            _darkImage = darkenImage(_image, true);
        }
        const std::optional<QColor> behind =
            _color ? std::optional<QColor>(applyColorMatrix(*_color, brightnessAdjust())) : std::nullopt;
        paintCoverPicture(painter, QRectF(0, 0, _size, _size), _darkImage, cornerRadius(), behind);
    } else {
        paintCoverPicture(painter, QRectF(0, 0, _size, _size), _image, cornerRadius(), _color);
    }
    if (_loading) {
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal d = _size / 3.0;
        painter.setPen(QPen(palette().color(QPalette::Mid), std::max(1.0, _size / 25.0)));
        // Angles are in sixteenths of a degree: the arc starts at the top and runs three quarters
        // of a turn clockwise. For a size of 48 it is 16 wide and sits 16 from each edge.
        painter.drawArc(QRectF((_size - d) / 2, (_size - d) / 2, d, d), 90 * 16, -270 * 16);
    }
}

QWidget* getIconWidget(const FamilyResponseMember& member, std::optional<QColor> color, int size, QWidget* parent) {
    return new MemberIconView(FamilyResponseMemberExtenstion::iconAddress(member), color, size, parent);
}

QWidget* getIconWidget(const std::optional<FamilyResponseMember>& member, std::optional<QColor> color, int size,
                       QWidget* parent) {
    if (member) {
        return getIconWidget(*member, color, size, parent);
    }
    return new MemberIconView(FamilyResponseMemberExtenstion::defaultIconAddress(), color, size, parent);
}
