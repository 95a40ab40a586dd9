/*
 * Shows a picture clipped to a rounded square. The constructor picks the way by the source: a web
 * address starts a coroutine that fills _image later and asks for a repaint, while an asset is
 * loaded on the spot. paintEvent works from _image, _color and _loading alone, so a source that
 * gives no picture leaves just the colour, if there is one.
 */
#include "app/utils/widgets/member_icon_view.h"

#include "app/core/network_api/family/family_response_member.h"
#include "common/utils/media/asset_util.h"
#include "common/utils/media/network_image_loader.h"
#include "common/utils/runtime/guarded_task.h"

#include <QPainter>
#include <QPainterPath>

MemberIconView::MemberIconView(const QString& source, std::optional<QColor> color, int size, QWidget* parent)
    : QWidget(parent), _source(source), _color(color), _size(size) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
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
    // The lambda captures nothing and takes its values as parameters, because a coroutine keeps
    // copies of its parameters but not of the captures of a temporary lambda. The view pointer is
    // used after the wait, which relies on life.guard.
    startGuarded(
        [](MemberIconView* view, LifeToken life, QString url) -> QCoro::Task<void> {
            const std::optional<QByteArray> bytes = co_await life.guard(NetworkImageLoader::load(url));
            view->_loading = false;
            if (bytes) {
                view->_image.loadFromData(*bytes);
            }
            view->update();
        }(this, _life.token(), _source),
        QStringLiteral("MemberIconView"));
}

void MemberIconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square(0, 0, _size, _size);
    QPainterPath clip;
    clip.addRoundedRect(square, cornerRadius(), cornerRadius());
    painter.setClipPath(clip);

    if (!_image.isNull()) {
        // Cover: scale until both sides fill the square, then centre.
        const QSizeF scaled = QSizeF(_image.size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
        // With size 50, a 200 x 100 picture scales to 100 x 50 and starts at x = -25; the clip
        // cuts off 25 on either side.
        const QRectF target((_size - scaled.width()) / 2, (_size - scaled.height()) / 2, scaled.width(),
                            scaled.height());
        painter.drawImage(target, _image);
    }
    if (_color) {
        // DestinationOver puts the colour beneath what is already painted; without the switch
        // back, the loading arc would go beneath it too.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        painter.fillRect(square, *_color);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (_loading) {
        const qreal d = _size / 3.0;
        painter.setPen(QPen(palette().color(QPalette::Mid), std::max(1.0, _size / 25.0)));
        // Angles count in sixteenths of a degree: the arc starts at the top and runs clockwise
        // through three quarters of a circle. Size 60 gives a 20-pixel arc with a 2.4-pixel pen.
        painter.drawArc(QRectF((_size - d) / 2, (_size - d) / 2, d, d), 90 * 16, -270 * 16);
    }
}

QWidget* getIconView(const FamilyResponseMember& member, std::optional<QColor> color, int size, QWidget* parent) {
    return new MemberIconView(FamilyResponseMemberExtenstion::iconAddress(member), color, size, parent);
}
